// A fault sweep over every declaration the deliverables register, each on arguments that succeed (the
// picture methods again on pictures they redraw before reading them): every host service the call
// reaches is withheld in turn, and so is every pair of services that one call reaches; every service
// that answers with a value answers its failure value (null, false or 0) on its k-th call, for every k
// the call reaches. Each run must end with the method's failure result or the result it has without the
// fault, and with the host's bookkeeping clean: references and description locks given back, no object
// left alive, no canary or guard byte changed.
// Beside it, tables of bad input: nil in every position, every integer at its edges, pictures of the odd
// kinds a host may hand over, and zero and one-pixel sizes; those calls may succeed or fail, and must be
// just as clean, and those that would reach past a memory block must fail.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/declarations.h"
#include "tests/support/method_cases.h"

namespace {

using testhost::Arg;
using testhost::Service;
using testhost::ValueType;

// The services whose answer is a value a plug-in must check; the others return nothing and can only be
// missing. The array services are not among them: a bound of 0 (one element) and an element of 0 are
// answers an array may give, so their zero is no failure and only their absence is a fault.
constexpr Service kAnsweringServices[] = {
    Service::REALGetRBVersion,
    Service::REALBuildString,
    Service::REALGetStringEncoding,
    Service::REALConvertString,
    Service::newPicture,
    Service::REALLockPictureDescription,
    Service::pluginPictureGraphicsGetter,
    Service::REALLoadObjectMethod,
    Service::REALGetPropValueInt,
    Service::memoryBlockGetPtr,
};

// The services that give back what another service handed out: a call reaches them only to give back.
bool Releases(Service service) {
    return service == Service::REALUnlockObject || service == Service::REALUnlockString ||
           service == Service::unlockPictureDescription;
}

// The result line of an outcome.
std::string ResultLine(const std::string& outcome) { return outcome.substr(0, outcome.find('\n')); }

bool Answers(Service service) {
    for (Service answering : kAnsweringServices) {
        if (answering == service) return true;
    }
    return false;
}

std::string NameOf(Service service) { return std::string(testhost::kServiceNames[static_cast<std::size_t>(service)]); }

class FaultSweep : public ::testing::Test {
  protected:
    void SetUp() override {
        for (std::string_view library : qzrtest::kDeliverables) {
            const testhost::LoadResult loaded = host.LoadPlugin(library);
            ASSERT_TRUE(loaded.clean) << library << ": " << loaded.report;
        }
        cases = qzrtest::RegisteredCases(host);
        ASSERT_FALSE(cases.empty());
    }

    // Every object of the run released, nothing left alive, nothing reported outside the call. A leak is
    // reported once, by the call's own check and here; the objects it left stay alive.
    void ExpectSettled(const std::string& run) {
        host.ReleaseTestReferences();
        EXPECT_EQ(host.LiveObjectCount(), leftAlive_) << run << ": left alive:\n" << host.DescribeLiveObjects();
        leftAlive_ = host.LiveObjectCount();
        for (const std::string& violation : host.TakeViolations()) ADD_FAILURE() << run << ": " << violation;
    }

    testhost::SimHost host;
    std::vector<qzrtest::MethodCase> cases;

  private:
    std::size_t leftAlive_ = 0;
};

// Where two outcomes part, for a report of readable length.
std::string Difference(const std::string& found, const std::string& expected) {
    std::size_t at = 0;
    while (at < found.size() && at < expected.size() && found[at] == expected[at]) ++at;
    const std::size_t from = at > 40 ? at - 40 : 0;
    return "from byte " + std::to_string(at) + ": found \"" + found.substr(from, 100) + "\", expected \"" +
           expected.substr(from, 100) + "\"";
}

bool HasPicture(const qzrtest::MethodCase& c) {
    if (!c.className.empty()) return true;
    for (const testhost::Parameter& parameter : c.method->parsed->parameters) {
        if (parameter.type == ValueType::Picture) return true;
    }
    return false;
}

std::array<int, testhost::kServiceCount> CallCounts(const testhost::SimHost& host) {
    std::array<int, testhost::kServiceCount> counts{};
    for (std::size_t i = 0; i < testhost::kServiceCount; ++i) counts[i] = host.ServiceCalls(testhost::kServiceNames[i]);
    return counts;
}

// One declaration as it runs without faults: what it leaves, how often it calls each service, and what
// the method's documented behaviour allows beside the failure result and that outcome.
struct Swept {
    qzrtest::MethodCase c;
    qzrtest::ArgumentShape shape;
    std::string success;
    std::array<int, testhost::kServiceCount> calls{};
    // Tag removal whose replacement's conversion failed: the result without a replacement.
    std::string withoutReplacement;

    // Tag removal without the replacement whose conversion (the second, after the text's) failed, as
    // there is then none.
    bool Allowed(Service service, int k, const std::string& outcome) const {
        if (outcome == success) return true;
        return service == Service::REALConvertString && k == 2 && !withoutReplacement.empty() &&
               ResultLine(outcome) == withoutReplacement;
    }
};

// One faulty call of `c` on `host`: clean, with the failure result or an allowed one, and nothing left.
// Counts the run, and the failure results.
void RunFaulty(testhost::SimHost& host, const Swept& swept, const qzrtest::MethodCase& c, Service service, int k,
               const std::string& fault, const std::function<void()>& inject, const std::function<void()>& lift,
               int& runs, int& failures) {
    const std::size_t aliveBefore = host.LiveObjectCount();
    const qzrtest::CaseArguments arguments = qzrtest::SucceedingArguments(host, c, swept.shape);
    inject();
    const testhost::CallResult result = qzrtest::CallCase(host, c, arguments);
    lift();
    const std::string name =
        c.Name() + (swept.shape == qzrtest::ArgumentShape::Mixed ? "" : " on low depths") + " with " + fault;
    ++runs;
    EXPECT_TRUE(result.clean) << name << ":\n" << result.report;
    const bool failed = result.type != ValueType::None && qzrtest::IsFailureValue(result);
    if (failed) {
        ++failures;
    } else {
        const std::string outcome = qzrtest::Outcome(host, result, arguments);
        EXPECT_TRUE(swept.Allowed(service, k, outcome))
            << name << ": neither the failure result nor the right one, " << Difference(outcome, swept.success);
    }
    host.ReleaseTestReferences();
    EXPECT_LE(host.LiveObjectCount(), aliveBefore) << name << ": left alive:\n" << host.DescribeLiveObjects();
    for (const std::string& violation : host.TakeViolations()) ADD_FAILURE() << name << ": " << violation;
}

TEST_F(FaultSweep, EveryServiceWithheldAndFailingOnEachCallGivesTheFailureOrTheRightResult) {
    int runs = 0;
    int failures = 0;
    std::vector<Swept> swept;
    for (qzrtest::ArgumentShape shape : {qzrtest::ArgumentShape::Mixed, qzrtest::ArgumentShape::LowDepthPictures}) {
        for (const qzrtest::MethodCase& c : cases) {
            // Pictures of 16 and 8 bits take the methods' redrawing paths, through more services.
            if (shape == qzrtest::ArgumentShape::LowDepthPictures && !HasPicture(c)) continue;
            Swept one{c, shape, {}, {}, {}};
            const std::array<int, testhost::kServiceCount> before = CallCounts(host);
            const qzrtest::CaseArguments arguments = qzrtest::SucceedingArguments(host, c, shape);
            const testhost::CallResult expected = qzrtest::CallCase(host, c, arguments);
            ASSERT_TRUE(expected.clean) << c.Name() << ":\n" << expected.report;
            if (expected.type != ValueType::None) {
                ASSERT_FALSE(qzrtest::IsFailureValue(expected))
                    << c.Name() << " fails on the arguments meant to succeed";
            }
            one.success = qzrtest::Outcome(host, expected, arguments);
            const std::array<int, testhost::kServiceCount> after = CallCounts(host);
            for (std::size_t s = 0; s < testhost::kServiceCount; ++s) one.calls[s] = after[s] - before[s];
            ExpectSettled(c.Name());
            if (c.method->declaration == declarations::texttools::kRemoveTagsWith) {
                const qzrtest::CaseArguments same = qzrtest::SucceedingArguments(host, c);
                const testhost::CallResult plain = host.Call(declarations::texttools::kRemoveTags, {same.args[0]});
                ASSERT_TRUE(plain.clean) << plain.report;
                one.withoutReplacement = ResultLine(qzrtest::Outcome(host, plain, same));
                ExpectSettled("RemoveHTMLTagsQZR");
            }
            // Each answering service failing on each of its calls in turn.
            for (std::size_t s = 0; s < testhost::kServiceCount; ++s) {
                const auto service = static_cast<Service>(s);
                if (!Answers(service)) continue;
                const std::string name = NameOf(service);
                for (int k = 1; k <= one.calls[s]; ++k) {
                    RunFaulty(
                        host, one, c, service, k, name + " failing on call " + std::to_string(k),
                        [&] { host.FailService(name, k); }, [&] { host.StopFailing(name); }, runs, failures);
                }
            }
            swept.push_back(std::move(one));
        }
    }
    // Services withheld from the start, by a host that loads the libraries without them: a plug-in that
    // resolved a service once keeps it, as it may. The releasing services too: without one, the plug-in
    // takes nothing that it would give back through it, and leaks nothing. Each service alone, then each
    // pair of services that one declaration may call (a host may lack a service and the one that gives
    // back what a failure left), each in a fresh host, on the declarations that may call them. A call
    // may reach a releasing service only on a failure's path, so every declaration may call those.
    auto mayCall = [](const Swept& one, std::size_t s) {
        return one.calls[s] > 0 || Releases(static_cast<Service>(s));
    };
    auto withheld = [&](const std::vector<std::size_t>& services) {
        std::string names;
        for (std::size_t s : services) names += (names.empty() ? "" : " and ") + NameOf(static_cast<Service>(s));
        auto reaches = [&](const Swept& one) {
            bool calls = false;  // a declaration that calls neither runs as it does with every service
            for (std::size_t s : services) {
                if (!mayCall(one, s)) return false;
                calls = calls || one.calls[s] > 0;
            }
            return calls;
        };
        testhost::SimHost lacking;
        for (std::size_t s : services) lacking.Withhold(NameOf(static_cast<Service>(s)));
        for (std::string_view library : qzrtest::kDeliverables) {
            const testhost::LoadResult loaded = lacking.LoadPlugin(library);
            ASSERT_TRUE(loaded.clean) << library << " without " << names << ": " << loaded.report;
        }
        for (const Swept& one : swept) {
            if (!reaches(one)) continue;
            const testhost::RegisteredMethod* method =
                one.c.className.empty() ? lacking.FindMethod(one.c.method->declaration)
                                        : lacking.FindClassMethod(one.c.className, one.c.method->declaration);
            ASSERT_NE(method, nullptr) << one.c.Name() << " is not registered without " << names;
            RunFaulty(
                lacking, one, {one.c.className, method}, static_cast<Service>(services[0]), 0, names + " withheld",
                [] {}, [] {}, runs, failures);
        }
    };
    int pairs = 0;
    for (std::size_t first = 0; first < testhost::kServiceCount; ++first) {
        bool reached = false;
        for (const Swept& one : swept) reached = reached || one.calls[first] > 0;
        if (reached) withheld({first});
        for (std::size_t second = first + 1; second < testhost::kServiceCount; ++second) {
            bool both = false;
            for (const Swept& one : swept) {
                both =
                    both || (mayCall(one, first) && mayCall(one, second) && one.calls[first] + one.calls[second] > 0);
            }
            if (!both) continue;
            ++pairs;
            withheld({first, second});
        }
    }
    RecordProperty("runs", runs);
    std::printf(
        "%zu declarations swept (%zu of them again on pictures of 16 and 8 bits) in %d runs, %d of them "
        "ending in the failure result; %d pairs of services withheld\n",
        cases.size(), swept.size() - cases.size(), runs, failures, pairs);
}

// --- Bad input ----------------------------------------------------------------------------------------

constexpr std::int32_t kEdgeIntegers[] = {0, 1, -1, std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max()};

bool IsObjectType(ValueType type) {
    return type == ValueType::String || type == ValueType::Picture || type == ValueType::MemoryBlock ||
           type == ValueType::IntegerArray;
}

bool HasBlock(const testhost::Declaration& declaration) {
    for (const testhost::Parameter& parameter : declaration.parameters) {
        if (parameter.type == ValueType::MemoryBlock) return true;
    }
    return false;
}

// The test's block holds the picture's pixels at the offset and no more, and the host tells its size:
// a value that takes the call past it (an offset, width or height of 2^31 - 1, a pixel distance other
// than 0 and 1) must be refused, as must the negative offsets and sizes.
bool ReachesPastTheBlock(const testhost::Declaration& declaration, const testhost::Parameter& parameter,
                         std::int32_t value) {
    if (!HasBlock(declaration) || value == 0 || value == 1) return false;
    const std::string& name = parameter.name;
    return name == "PixelByteSize" || name == "offset" || name == "width" || name == "height";
}

// The pictures a host may hand over besides good ones: other depths, another description kind, no
// bitmap or pixels, padded rows, unreadable or wrong sizes, and zero and one-pixel sizes.
std::vector<testhost::PictureSpec> OddPictures() {
    std::vector<testhost::PictureSpec> specs;
    auto add = [&](auto&& change) {
        testhost::PictureSpec spec;
        spec.width = 9;
        spec.height = 3;
        change(spec);
        specs.push_back(spec);
    };
    for (std::int32_t depth : {24, 16, 8}) add([&](testhost::PictureSpec& s) { s.depth = depth; });
    add([](testhost::PictureSpec& s) { s.descriptionKind = 5; });
    add([](testhost::PictureSpec& s) { s.nullBitmapHandle = true; });
    add([](testhost::PictureSpec& s) { s.nullBits = true; });
    add([](testhost::PictureSpec& s) { s.unreadableBitmap = true; });  // Windows only: natively no picture, so nil
    add([](testhost::PictureSpec& s) { s.extraRowPadding = 8; });
    add([](testhost::PictureSpec& s) { s.widthReadable = false; });
    add([](testhost::PictureSpec& s) { s.heightReadable = false; });
    add([](testhost::PictureSpec& s) { s.reportedWidth = std::numeric_limits<std::int32_t>::max(); });
    add([](testhost::PictureSpec& s) { s.reportedHeight = -1; });
    add([](testhost::PictureSpec& s) {
        s.width = 0;
        s.height = 0;
    });
    add([](testhost::PictureSpec& s) {
        s.width = 1;
        s.height = 1;
    });
    add([](testhost::PictureSpec& s) {
        s.width = 1;
        s.height = 0;
    });
    return specs;
}

TEST_F(FaultSweep, BadInputOfEveryKindInEveryPositionIsClean) {
    int runs = 0;
    const std::vector<testhost::PictureSpec> oddPictures = OddPictures();
    for (const qzrtest::MethodCase& c : cases) {
        const std::vector<testhost::Parameter>& parameters = c.method->parsed->parameters;
        auto run = [&](const std::string& what, auto&& change, bool refused = false) {
            qzrtest::CaseArguments arguments = qzrtest::SucceedingArguments(host, c);
            change(arguments);
            const testhost::CallResult result = qzrtest::CallCase(host, c, arguments);
            ++runs;
            EXPECT_TRUE(result.clean) << c.Name() << " with " << what << ":\n" << result.report;
            if (refused) {
                EXPECT_TRUE(qzrtest::IsFailureValue(result)) << c.Name() << " with " << what << " is not refused";
            }
            ExpectSettled(c.Name() + " with " + what);
        };
        for (std::size_t p = 0; p < parameters.size(); ++p) {
            const std::string position = "argument " + std::to_string(p + 1);
            const ValueType type = parameters[p].type;
            if (IsObjectType(type))
                run(position + " nil", [&](qzrtest::CaseArguments& a) { a.args[p] = Arg(nullptr); });
            if (type == ValueType::Integer) {
                for (std::int32_t value : kEdgeIntegers) {
                    run(
                        position + " " + std::to_string(value),
                        [&](qzrtest::CaseArguments& a) { a.args[p] = Arg(value); },
                        ReachesPastTheBlock(*c.method->parsed, parameters[p], value));
                }
            }
            if (type == ValueType::Picture) {
                for (std::size_t i = 0; i < oddPictures.size(); ++i) {
                    run(position + " odd picture " + std::to_string(i),
                        [&](qzrtest::CaseArguments& a) { a.args[p] = Arg::Object(host.NewPicture(oddPictures[i])); });
                }
            }
            if (type == ValueType::String) {
                run(position + " empty", [&](qzrtest::CaseArguments& a) { a.args[p] = Arg(host.NewString("")); });
            }
        }
        if (!c.className.empty()) {
            run("a nil instance", [&](qzrtest::CaseArguments& a) { a.instance = Arg(nullptr); });
            for (std::size_t i = 0; i < oddPictures.size(); ++i) {
                run("odd instance " + std::to_string(i),
                    [&](qzrtest::CaseArguments& a) { a.instance = Arg::Object(host.NewPicture(oddPictures[i])); });
            }
        }
    }
    RecordProperty("runs", runs);
    std::printf("%zu declarations called on bad input in %d runs\n", cases.size(), runs);
}

}  // namespace
