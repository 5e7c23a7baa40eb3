// The bookkeeping that judges a call: the objects before it against the objects after it.
#include "testhost/sim_host.h"

namespace testhost {

// Copies the counts out of each object, since the call may change or free the object itself.
SimHost::Snapshot SimHost::TakeSnapshot() const {
    Snapshot snapshot;
    objects_.ForEach([&](const HostObject& object) {
        snapshot.emplace(object.handle(), ObjectState{object.serial, object.references, object.LockCount()});
    });
    return snapshot;
}

// Works in two passes: first the objects that existed before the call, then all that exist now,
// where a serial above `lastSerialBefore` marks one made during the call.
void SimHost::CheckAfterCall(const Snapshot& before, std::uint64_t lastSerialBefore, const void* result) {
    for (const auto& [handle, state] : before) {
        const HostObject* object = objects_.Find(handle);
        // A different serial under the same handle means that the old object was freed and its
        // address used again.
        if (object == nullptr || object->serial != state.serial) {
            Violation("object " + Address(handle) + " had " + Counted(state.references, "reference") +
                      " before the call and was freed during it: the plug-in released references it did not own");
            continue;
        }
        // Returning an existing object gives the caller a reference of its own: one with 2 before
        // the call must have 3 if it is the result, else still 2.
        const int expected = state.references + (handle == result ? 1 : 0);
        if (object->references > expected) {
            Violation(object->Describe() + ": the plug-in took " + Counted(object->references - expected, "reference") +
                      " it did not release");
        } else if (object->references < expected) {
            Violation(object->Describe() + ": the plug-in released " +
                      Counted(expected - object->references, "reference") + " it did not own");
        }
        if (object->LockCount() > state.locks) {
            Violation(object->Describe() + ": the plug-in left " + Counted(object->LockCount() - state.locks, "lock") +
                      " of its description");
        } else if (object->LockCount() < state.locks) {
            Violation(object->Describe() + ": the plug-in ended " + Counted(state.locks - object->LockCount(), "lock") +
                      " of its description that it did not take");
        }
    }
    // Gathered during the walk and reported after it, so Violation is not called while objects_ is
    // being walked.
    std::vector<std::string> problems;
    objects_.ForEach([&](const HostObject& object) {
        if (object.serial > lastSerialBefore) {
            if (object.handle() != result) {
                problems.push_back(object.Describe() + ": made during the call and never released");
            } else if (object.references != 1) {
                problems.push_back(object.Describe() + ": returned as the result, so it must have exactly 1 reference");
            }
            if (object.LockCount() != 0)
                problems.push_back(object.Describe() + ": made during the call and left locked");
        }
        // Checks old objects as well as new ones.
        object.CheckIntegrity(problems);
    });
    for (std::string& problem : problems) Violation(std::move(problem));
}

}  // namespace testhost
