// A name or cell as the messages show it: in double quotes, as it stands.
#ifndef TAVREL_PRICEFILE_QUOTED_H
#define TAVREL_PRICEFILE_QUOTED_H

#include <string>

namespace pricefile {

inline std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

}  // namespace pricefile

#endif
