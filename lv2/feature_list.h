// feature_list.h: finding a feature in the list a host hands to instantiate.
//
// Hosts do not always fill every entry: an entry may have a null URI, or be
// left unset altogether, its URI pointing at memory that is not there. Each
// entry is therefore read through the kernel (which reports unreadable
// memory instead of faulting) and skipped when it cannot be read; only the
// entries that name the wanted URI count. Used at instantiation only: it
// makes a few system calls per entry.
#pragma once

#include <lv2/core/lv2.h>

namespace lv2feature {

// The data of the first readable entry whose URI is uri; null if none.
const void* find(const LV2_Feature* const* features, const char* uri);

}  // namespace lv2feature
