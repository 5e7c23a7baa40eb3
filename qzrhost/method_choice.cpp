#include "qzrhost/method_choice.h"

#include <algorithm>
#include <cctype>

#include "qzrhost/console.h"

namespace qzrhost {
namespace {

using testhost::ValueType;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// A name as the command line compares it: lower case, without the suffix every method carries.
std::string NameKey(std::string_view name) {
    std::string key = Lower(name);
    if (key.size() > 3 && key.ends_with("qzr")) key.resize(key.size() - 3);
    return key;
}

// How well an argument's text fits a parameter type: exactly (what the syntax names, e.g. #RRGGBB for a
// colour), loosely (a value the parameter also takes, e.g. 12 for a colour, any text for a string), or not.
enum class Fit { No, Loose, Exact };

bool IsNumber(std::string_view text) {
    if (StartsWith(text, "-")) text.remove_prefix(1);
    const bool hex =
        StartsWith(text, "0x") || StartsWith(text, "0X") || StartsWith(text, "&h") || StartsWith(text, "&H");
    if (hex) text.remove_prefix(2);
    return !text.empty() && std::all_of(text.begin(), text.end(), [hex](char c) {
        return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                   : std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

Fit FitOf(std::string_view text, ValueType type) {
    const bool object = type == ValueType::String || type == ValueType::Picture || type == ValueType::MemoryBlock ||
                        type == ValueType::IntegerArray;
    if (text == "nil") return object ? Fit::Exact : Fit::No;
    const bool word = type == ValueType::Integer || type == ValueType::Color || type == ValueType::Boolean;
    if (StartsWith(text, "word:")) return word ? Fit::Loose : Fit::No;
    const auto exactFor = [&](std::initializer_list<ValueType> types) {
        if (std::find(types.begin(), types.end(), type) != types.end()) return Fit::Exact;
        return type == ValueType::String ? Fit::Loose : Fit::No;
    };
    if (text.size() == 7 && text[0] == '#') {
        if (type == ValueType::Integer) return Fit::Loose;
        return exactFor({ValueType::Color});
    }
    for (const std::string_view prefix : {"png:", "png24:", "png16:", "png8:", "picture:"}) {
        if (StartsWith(text, prefix)) return exactFor({ValueType::Picture});
    }
    if (StartsWith(text, "block:")) return exactFor({ValueType::MemoryBlock});
    if (StartsWith(text, "file:")) return exactFor({ValueType::MemoryBlock, ValueType::IntegerArray});
    if (StartsWith(text, "array:") || StartsWith(text, "ramp:")) return exactFor({ValueType::IntegerArray});
    if (StartsWith(text, "hex:")) return exactFor({ValueType::String, ValueType::MemoryBlock});
    if (text == "true" || text == "false") return exactFor({ValueType::Boolean});
    if (IsNumber(text)) {
        if (type == ValueType::Color || (type == ValueType::Boolean && (text == "0" || text == "1"))) return Fit::Loose;
        return exactFor({ValueType::Integer});
    }
    return type == ValueType::String ? Fit::Exact : Fit::No;
}

struct Candidate {
    const testhost::RegisteredMethod* method;
    std::string className;
};

// The number of exact fits, or -1 when the arguments cannot be given to the candidate.
int Score(const Candidate& candidate, const std::vector<std::string>& arguments) {
    const std::vector<testhost::Parameter>& parameters = candidate.method->parsed->parameters;
    std::size_t first = 0;
    int exact = 0;
    if (!candidate.className.empty()) {
        if (arguments.empty()) return -1;
        const Fit fit = FitOf(arguments[0], ValueType::Picture);
        if (fit == Fit::No) return -1;
        exact += fit == Fit::Exact;
        first = 1;
    }
    const std::size_t given = arguments.size() - first;
    if (given > parameters.size()) return -1;
    for (std::size_t i = given; i < parameters.size(); ++i) {
        if (!parameters[i].defaultWord) return -1;
    }
    for (std::size_t i = 0; i < given; ++i) {
        const Fit fit = FitOf(arguments[first + i], parameters[i].type);
        if (fit == Fit::No) return -1;
        exact += fit == Fit::Exact;
    }
    return exact;
}

std::string ListOf(const std::vector<Candidate>& candidates) {
    std::string list;
    for (const Candidate& candidate : candidates) {
        list += "  " + (candidate.className.empty() ? "" : candidate.className + ".") + candidate.method->declaration +
                "\n";
    }
    return list;
}

std::vector<Candidate> AllMethods(const testhost::SimHost& host) {
    std::vector<Candidate> all;
    for (const testhost::RegisteredMethod& method : host.Methods()) {
        if (method.parsed) all.push_back({&method, ""});
    }
    for (const testhost::RegisteredClass& extension : host.ClassExtensions()) {
        for (const testhost::RegisteredMethod& method : extension.methods) {
            if (method.parsed) all.push_back({&method, extension.className});
        }
    }
    return all;
}

std::string KeyOf(const Candidate& candidate) {
    return (candidate.className.empty() ? "" : Lower(candidate.className) + ".") +
           NameKey(candidate.method->parsed->name);
}

MethodChoice ByDeclaration(const testhost::SimHost& host, std::string_view declaration) {
    for (const Candidate& candidate : AllMethods(host)) {
        const std::string& registered = candidate.method->declaration;
        const bool qualified = !candidate.className.empty() &&
                               declaration.size() == candidate.className.size() + 1 + registered.size() &&
                               StartsWith(declaration, candidate.className + ".") &&
                               declaration.substr(candidate.className.size() + 1) == registered;
        if (declaration == registered || qualified) return {candidate.method, candidate.className, ""};
    }
    return {nullptr, "", "no method is registered as \"" + Printable(declaration) + "\"\n"};
}

}  // namespace

MethodChoice ChooseMethod(const testhost::SimHost& host, std::string_view nameOrDeclaration,
                          const std::vector<std::string>& arguments) {
    if (nameOrDeclaration.find('(') != std::string_view::npos) return ByDeclaration(host, nameOrDeclaration);
    const std::vector<Candidate> all = AllMethods(host);
    const std::string key = NameKey(nameOrDeclaration);
    std::vector<Candidate> named;
    for (const Candidate& candidate : all) {
        if (KeyOf(candidate) == key) named.push_back(candidate);
    }
    // A class method's name without its class, when no global method has it.
    if (named.empty()) {
        for (const Candidate& candidate : all) {
            if (!candidate.className.empty() && NameKey(candidate.method->parsed->name) == key)
                named.push_back(candidate);
        }
    }
    MethodChoice choice;
    if (named.empty()) {
        std::vector<Candidate> similar;
        for (const Candidate& candidate : all) {
            if (KeyOf(candidate).find(key) != std::string::npos) similar.push_back(candidate);
        }
        choice.error = "no method is named " + Printable(nameOrDeclaration) +
                       (similar.empty() ? "; the library registers:\n" + ListOf(all)
                                        : "; methods whose names hold it:\n" + ListOf(similar));
        return choice;
    }
    int best = -1;
    std::vector<Candidate> bestOnes;
    for (const Candidate& candidate : named) {
        const int score = Score(candidate, arguments);
        if (score < 0 || score < best) continue;
        if (score > best) bestOnes.clear();
        best = score;
        bestOnes.push_back(candidate);
    }
    // One overload takes this many arguments but not their kinds: it is chosen, and reading its
    // arguments names the one that is wrong.
    if (bestOnes.empty()) {
        std::vector<Candidate> byCount;
        for (const Candidate& candidate : named) {
            std::vector<std::string> placeholders(arguments.size(), "nil");
            if (!candidate.className.empty() && !placeholders.empty()) placeholders[0] = "picture:1x1";
            // Kinds aside: a placeholder that fits every parameter type.
            const std::size_t first = candidate.className.empty() ? 0 : 1;
            const auto& parameters = candidate.method->parsed->parameters;
            for (std::size_t i = first; i < placeholders.size() && i - first < parameters.size(); ++i) {
                if (FitOf("nil", parameters[i - first].type) == Fit::No) placeholders[i] = "word:0";
            }
            if (Score(candidate, placeholders) >= 0) byCount.push_back(candidate);
        }
        if (byCount.size() == 1) bestOnes = byCount;
        // Several take this many: the first argument that fits none of them is the one to name.
        for (std::size_t i = 0; byCount.size() > 1 && i < arguments.size(); ++i) {
            const bool fitsOne = std::any_of(byCount.begin(), byCount.end(), [&](const Candidate& candidate) {
                const std::size_t first = candidate.className.empty() ? 0 : 1;
                const ValueType type =
                    i < first ? ValueType::Picture : candidate.method->parsed->parameters[i - first].type;
                return FitOf(arguments[i], type) != Fit::No;
            });
            if (!fitsOne) {
                choice.error = "argument " + std::to_string(i + 1) + " '" + Printable(arguments[i]) +
                               "' fits none of the " + std::to_string(byCount.size()) + " overloads that take " +
                               std::to_string(arguments.size()) + " arguments:\n" + ListOf(byCount);
                return choice;
            }
        }
        // A name with one declaration: reading the arguments says which is missing, extra or wrong.
        if (named.size() == 1) bestOnes = named;
    }
    if (bestOnes.size() == 1) {
        choice.method = bestOnes[0].method;
        choice.className = bestOnes[0].className;
        return choice;
    }
    const std::string name =
        (named[0].className.empty() ? "" : named[0].className + ".") + named[0].method->parsed->name;
    // A class method's count takes in the picture it is called on, which its declaration does not list.
    const std::string count =
        std::to_string(arguments.size()) + (arguments.size() == 1 ? " argument" : " arguments") +
        (named[0].className.empty() ? "" : " (the first is the picture the method is called on, and counts)");
    if (bestOnes.empty()) {
        choice.error = named.size() == 1
                           ? name + " does not take these " + count + "; it is declared:\n" + ListOf(named)
                           : name + " has " + std::to_string(named.size()) + " overloads and none takes these " +
                                 count + ":\n" + ListOf(named);
    } else {
        choice.error = name + " is ambiguous: " + std::to_string(bestOnes.size()) + " overloads take these " + count +
                       " equally well; give the declaration instead of the name:\n" + ListOf(bestOnes);
    }
    return choice;
}

std::string ArgumentCountError(const MethodChoice& choice, std::size_t given) {
    const std::vector<testhost::Parameter>& parameters = choice.method->parsed->parameters;
    std::size_t least = parameters.size();
    while (least > 0 && parameters[least - 1].defaultWord) --least;
    const std::size_t instance = choice.className.empty() ? 0 : 1;
    const std::size_t most = instance + parameters.size();
    least += instance;
    const std::string takes =
        least == most ? std::to_string(most) : std::to_string(least) + " to " + std::to_string(most);
    return QualifiedDeclaration(choice) + " takes " + takes + (most == 1 ? " argument" : " arguments") +
           (instance != 0 ? " (the first is the picture the method is called on, and counts)" : "") + ", not " +
           std::to_string(given);
}

std::string QualifiedDeclaration(const MethodChoice& choice) {
    if (choice.method == nullptr) return {};
    return (choice.className.empty() ? "" : choice.className + ".") + choice.method->declaration;
}

}  // namespace qzrhost
