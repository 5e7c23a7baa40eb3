// The services on memory blocks and integer arrays. Every pointer a plug-in passes is looked up among
// the live objects before it is used; every element read is counted.
#include "testhost/services/host_services.h"
#include "testhost/sim_host.h"

namespace testhost {

void* HostServices::memoryBlockGetPtr(void* block) {
    SimHost* host = Current();
    if (host == nullptr) return nullptr;
    const ServiceTimer timed(*host);
    const MemoryBlockObject* found = host->LiveFor<MemoryBlockObject>("memoryBlockGetPtr", block);
    // The lookup comes first, so a pointer that is no live memory block returns before Fails can
    // count the call.
    if (found == nullptr || Fails(*host, Service::memoryBlockGetPtr)) return nullptr;
    return found->data();
}

std::int32_t HostServices::RuntimeUBound(void* array) {
    SimHost* host = Current();
    if (host == nullptr) return 0;
    const ServiceTimer timed(*host);
    const IntegerArrayObject* found = host->LiveFor<IntegerArrayObject>("RuntimeUBound", array);
    if (found == nullptr || Fails(*host, Service::RuntimeUBound)) return 0;
    // The bound is the last index, not the length: 3 values give 2 and an empty array gives -1,
    // which stays distinct from the 0 of a failed call.
    return static_cast<std::int32_t>(found->values.size()) - 1;
}

std::int32_t HostServices::RuntimeDirectReadIntArray(void* array, std::int32_t index) {
    SimHost* host = Current();
    if (host == nullptr) return 0;
    const ServiceTimer timed(*host);
    IntegerArrayObject* found = host->LiveFor<IntegerArrayObject>("RuntimeDirectReadIntArray", array);
    if (found == nullptr) return 0;
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number. With 3
    // values, indexes 0 to 2 pass and 3 is reported.
    if (index < 0 || static_cast<std::size_t>(index) >= found->values.size()) {
        host->Violation("RuntimeDirectReadIntArray(" + Address(array) + ", " + std::to_string(index) +
                        "): no such element in " + found->Describe());
        return 0;
    }
    // Counted ahead of Fails, so a read the test makes fail still shows up for its element.
    ++found->reads[static_cast<std::size_t>(index)];
    if (Fails(*host, Service::RuntimeDirectReadIntArray)) return 0;
    return found->values[static_cast<std::size_t>(index)];
}

}  // namespace testhost
