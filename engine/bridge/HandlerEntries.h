#pragma once
// The listed entries of an opened library handler, read property by property as items ask.
#include <memory>

#include "ListedItems.h"
#include "ComPtr.h"
#include "Interfaces.h"

namespace vaz {

// Reads each property as the item loader converts it, one library call for one property (two
// for the attributes, which take the directory flag). The last entry asked for is kept with
// what was read of it, so that the steps that read several properties of one item read each
// once; its lock keeps the calls of several threads one at a time.
std::unique_ptr<TVazListedEntries> NewHandlerEntries(TComPtr<IInArchive> Handler);

}  // namespace vaz
