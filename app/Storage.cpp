/*
 * Resolves the program's data folder under the XDG data home and has StorageFolder create it when
 * a Storage is built.
 */
#include "app/Storage.h"

#include "platform/linux/XdgFolders.h"
#include "store/StorageFolder.h"

namespace mulvo {

std::filesystem::path Storage::standardFolder() { return XdgFolders::data() / "Mulvo"; }

Storage::Storage(std::filesystem::path folder) : folder_(std::move(folder)) { StorageFolder::create(folder_); }

} // namespace mulvo
