// Staged files are removed however the process ends: on every signal whose
// default action ends it, the handler unlinks them, then the signal does what
// it would have done.
#ifndef TAVREL_TOOL_SIGNALS_H
#define TAVREL_TOOL_SIGNALS_H

#include <memory>
#include <string>

namespace tool {

// Installs the handlers; a signal the process inherited as ignored stays so.
void RemoveStagedFilesOnSignals();

// Adds a path to the ones the handlers remove; returns its slot (-1 when the
// path cannot be held). Call with the signals held.
int RegisterStaged(const std::string &path);
void ReleaseStaged(int slot);

// While one exists, those signals wait: for creating and registering a file
// in one step, and for replacing every target or none.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
    struct Saved;  // what is put back
    std::unique_ptr<Saved> saved_;
};

}  // namespace tool

#endif
