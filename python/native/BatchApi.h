// What the package's batch library exports: its entries only.
#ifndef TAVREL_BATCH_API_H
#define TAVREL_BATCH_API_H

#if defined(_WIN32)
#define TAVREL_BATCH_API __declspec(dllexport)
#else
#define TAVREL_BATCH_API __attribute__((visibility("default")))
#endif

#endif
