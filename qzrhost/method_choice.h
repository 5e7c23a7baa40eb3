// Which registered method a command line names: a full declaration as registered, or a name alone
// (with or without the QZR suffix, in any case, "Picture." before a class method's name), the overload
// then chosen by the number and kinds of the arguments given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "testhost/sim_host.h"

namespace qzrhost {

struct MethodChoice {
    const testhost::RegisteredMethod* method = nullptr;  // null when none was chosen; `error` says why
    std::string className;  // the class extension of a class method, whose first argument is the instance
    std::string error;      // one line, then the candidates' declarations one per line
};

// `arguments` are in the syntax of console.h. Class methods: the instance (a picture) is the first.
MethodChoice ChooseMethod(const testhost::SimHost& host, std::string_view nameOrDeclaration,
                          const std::vector<std::string>& arguments);

// The declaration as a program of the host calls it: "Picture." before a class method's.
std::string QualifiedDeclaration(const MethodChoice& choice);

// The error for `given` arguments where the chosen method takes more (none left out has a default) or
// fewer: what it takes, a class method's picture counted.
std::string ArgumentCountError(const MethodChoice& choice, std::size_t given);

}  // namespace qzrhost
