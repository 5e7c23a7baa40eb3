// The services on pictures and graphics objects: new pictures, description locks, the Width and Height
// properties, graphics objects and their DrawPicture method. Every pointer a plug-in passes is looked
// up among the live objects before it is used.
#include <cstring>

#include "testhost/services/host_services.h"
#include "testhost/sim_host.h"

namespace testhost {

void* HostServices::newPicture(std::int32_t width, std::int32_t height, std::int32_t depth) {
    SimHost* host = Current();
    if (host == nullptr) return nullptr;
    const ServiceTimer timed(*host);
    if (Fails(*host, Service::newPicture)) return nullptr;
    // Tested after Fails, so a request with an unusable size or depth still counts as a call; it
    // gets null without a violation.
    if (width <= 0 || height <= 0 || !IsPictureDepth(depth)) return nullptr;
    // Starts from a copy of the form set on the host, then takes the requested width and height.
    // The depth is the requested one unless the host holds a depth of its own, so the new
    // picture's depth can differ from the argument checked above.
    PictureSpec spec = host->newPictureForm_;
    spec.width = width;
    spec.height = height;
    spec.depth = host->newPictureDepth_.value_or(depth);
    HostObject* picture = host->Adopt(std::make_unique<PictureObject>(spec, host->options_.guardPages));
    return picture != nullptr ? const_cast<void*>(picture->handle()) : nullptr;
}

// Locks are counted, so a picture locked twice needs two successful calls of
// unlockPictureDescription before its count is back at 0.
bool HostServices::REALLockPictureDescription(void* picture, hostabi::PictureDescription* description,
                                              std::uint32_t kind) {
    SimHost* host = Current();
    if (host == nullptr) return false;
    const ServiceTimer timed(*host);
    PictureObject* found = host->LiveFor<PictureObject>("REALLockPictureDescription", picture);
    if (found == nullptr) return false;
    if (description == nullptr) {
        host->Violation("REALLockPictureDescription(" + Address(picture) + ", null): no description to fill");
        return false;
    }
    // A wrong kind is recorded but does not end the call: the description is still filled and the
    // lock still taken.
    if (kind != hostabi::kPictureDescriptionGdiBitmap) {
        host->Violation("REALLockPictureDescription asked for kind " + std::to_string(kind) + ", not 7");
    }
    // Decided before anything changes, so a call made to fail leaves the description unfilled,
    // adds no lock and records no event.
    if (Fails(*host, Service::REALLockPictureDescription)) return false;
    found->FillDescription(*description);
    ++found->descriptionLocks;
    host->RecordLockEvent(LockEvent::Kind::DescriptionLocked, picture);
    return true;
}

void HostServices::unlockPictureDescription(void* picture) {
    SimHost* host = Current();
    if (host == nullptr) return;
    const ServiceTimer timed(*host);
    PictureObject* found = host->LiveFor<PictureObject>("unlockPictureDescription", picture);
    // An unlock made to fail returns before the count is lowered, so the description stays locked.
    if (found == nullptr || Fails(*host, Service::unlockPictureDescription)) return;
    // Stops an unlock without a matching lock from taking the count below 0.
    if (found->descriptionLocks == 0) {
        host->Violation("unlockPictureDescription(" + Address(picture) + "): its description is not locked");
        return;
    }
    --found->descriptionLocks;
    host->RecordLockEvent(LockEvent::Kind::DescriptionUnlocked, picture);
}

void* HostServices::pluginPictureGraphicsGetter(void* picture) {
    SimHost* host = Current();
    if (host == nullptr) return nullptr;
    const ServiceTimer timed(*host);
    PictureObject* found = host->LiveFor<PictureObject>("pluginPictureGraphicsGetter", picture);
    if (found == nullptr || Fails(*host, Service::pluginPictureGraphicsGetter)) return nullptr;
    // The new object is adopted before the picture's reference count is raised, so a failed
    // adoption leaves no extra reference behind.
    HostObject* graphics = host->Adopt(std::make_unique<GraphicsObject>(*found));
    if (graphics == nullptr) return nullptr;
    ++found->references;  // the graphics object's own, given back when it is freed
    return const_cast<void*>(graphics->handle());
}

void* HostServices::REALLoadObjectMethod(void* object, const char* declaration) {
    SimHost* host = Current();
    if (host == nullptr) return nullptr;
    const ServiceTimer timed(*host);
    const HostObject* found = host->LiveObjectFor("REALLoadObjectMethod", object);
    if (found == nullptr) return nullptr;
    const std::optional<std::string> text = ReadCallText(*host, declaration);
    if (!text) {
        host->Violation("REALLoadObjectMethod(" + Address(object) + ", " + Address(declaration) +
                        "): the declaration is not a readable text");
        return nullptr;
    }
    // Reached only with a live object and a readable text; such a lookup counts as a call even
    // when it then finds no method.
    if (Fails(*host, Service::REALLoadObjectMethod)) return nullptr;
    // Found only under the exact text of the declaration, as the host's method lookup does.
    if (found->kind() == ObjectKind::Graphics && *text == hostabi::kDrawPictureDeclaration) {
        // The plug-in calls DrawPicture straight through this pointer, so the function's
        // parameters must stay in step with the declaration text compared above.
        return reinterpret_cast<void*>(&DrawPicture);
    }
    return nullptr;
}

// Writes to value only when it returns true; an unknown property, or an object of another kind,
// gives false without a violation.
bool HostServices::REALGetPropValueInt(void* object, const char* property, std::int32_t* value) {
    SimHost* host = Current();
    if (host == nullptr) return false;
    const ServiceTimer timed(*host);
    const HostObject* found = host->LiveObjectFor("REALGetPropValueInt", object);
    if (found == nullptr) return false;
    const std::optional<std::string> name = ReadCallText(*host, property);
    if (!name || value == nullptr) {
        host->Violation("REALGetPropValueInt(" + Address(object) + ", " + Address(property) + ", " + Address(value) +
                        "): needs a readable property name and an integer to fill");
        return false;
    }
    if (Fails(*host, Service::REALGetPropValueInt)) return false;
    if (found->kind() == ObjectKind::MemoryBlock) {
        // The real size passes through blockSizeAnswer_, which may give another answer or none;
        // with none, value keeps what it held and the result is false.
        if (*name != "Size") return false;
        const std::optional<std::int32_t> size =
            host->blockSizeAnswer_.For(static_cast<const MemoryBlockObject*>(found)->size());
        if (size) *value = *size;
        return size.has_value();
    }
    if (found->kind() != ObjectKind::Picture) return false;
    // The kind test just above is what makes this downcast valid.
    const PictureSpec& spec = static_cast<const PictureObject*>(found)->spec();
    // A reported width, when set, takes the place of the real one: a picture 40 wide with a
    // reported width of 50 answers 50. When the property is not readable, control falls through to
    // the final false.
    if (*name == "Width" && spec.widthReadable) {
        *value = spec.reportedWidth.value_or(spec.width);
        return true;
    }
    if (*name == "Height" && spec.heightReadable) {
        *value = spec.reportedHeight.value_or(spec.height);
        return true;
    }
    return false;
}

void HostServices::DrawPicture(void* graphics, void* picture, std::int32_t x, std::int32_t y, std::int32_t dw,
                               std::int32_t dh, std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh) {
    SimHost* host = Current();
    if (host == nullptr) return;
    const ServiceTimer timed(*host);
    // Both pointers are looked up before either result is tested, so one call with two bad
    // pointers has both checked.
    GraphicsObject* target = host->LiveFor<GraphicsObject>("DrawPicture", graphics);
    const PictureObject* source = host->LiveFor<PictureObject>("DrawPicture", picture);
    if (target == nullptr || source == nullptr) return;
    // The picture drawn into is found through the host's objects on each call, since it may have
    // been freed after the graphics object was made; that case is reported instead of drawn.
    PictureObject* drawnInto = target->picture(host->objects_);
    if (drawnInto == nullptr) {
        host->Violation("DrawPicture(" + Address(graphics) + ", ...): the graphics object's picture was freed " +
                        "while the graphics object held a reference to it");
        return;
    }
    drawnInto->bitmap().Draw(source->bitmap(), x, y, dw, dh, sx, sy, sw, sh);
}

}  // namespace testhost
