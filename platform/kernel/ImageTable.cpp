#include <ImageTable.h>

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>


ImageTable&
ImageTable::Default()
{
	static ImageTable* table = new ImageTable;
	return *table;
}


ImageTable::ImageTable() :
	fNextId(1)
{
}


image_id
ImageTable::Load(const char* path)
{
	if (path == nullptr || path[0] == '\0')
		return B_ERROR;

	void* handle = nullptr;
	if (strchr(path, '/') != nullptr) {
		handle = Open(path);
	} else {
		// Only these two places: never the current directory nor anything
		// an environment variable names. Both candidates hold a slash, so
		// dlopen() takes them as paths and does no search of its own.
		std::string beside;
		bool haveBeside = ExecutableDirectory(beside);
		std::string candidates[] = {
			haveBeside ? beside + "/add-ons/" + path : std::string(),
			std::string(RAYDRIFT_ADDON_INSTALL_DIR) + "/" + path,
		};
		for (const std::string& candidate : candidates) {
			if (candidate.empty() || candidate[0] != '/')
				continue;
			handle = Open(candidate);
			if (handle != nullptr)
				break;
		}
	}
	if (handle == nullptr)
		return B_ERROR;

	std::lock_guard<std::mutex> lock(fLock);
	if (fNextId <= 0) {
		dlclose(handle);
		return B_ERROR;
	}
	image_id id = fNextId++;
	fImages.emplace(id, handle);
	return id;
}


status_t
ImageTable::Unload(image_id id)
{
	void* handle;
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto found = fImages.find(id);
		if (found == fImages.end())
			return B_BAD_IMAGE_ID;
		handle = found->second;
		fImages.erase(found);
	}
	return dlclose(handle) == 0 ? B_OK : B_ERROR;
}


status_t
ImageTable::FindSymbol(image_id id, const char* name, int32 symbolType,
	void** location)
{
	if (name == nullptr || location == nullptr)
		return B_BAD_VALUE;
	if (symbolType != B_SYMBOL_TYPE_ANY && symbolType != B_SYMBOL_TYPE_TEXT
		&& symbolType != B_SYMBOL_TYPE_DATA)
		return B_BAD_VALUE;

	// Held across the lookup so the image cannot be unloaded under it.
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fImages.find(id);
	if (found == fImages.end())
		return B_BAD_IMAGE_ID;

	void* handle = found->second;
	void* address = dlsym(handle, name);
	if (address == nullptr)
		return B_MISSING_SYMBOL;

	// dlsym() also searches the image's dependencies; only the image's own
	// definitions count, and their ELF type must match what was asked.
	link_map* image = nullptr;
	Dl_info info;
	void* entry = nullptr;
	if (dlinfo(handle, RTLD_DI_LINKMAP, &image) != 0
		|| dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0)
		return B_MISSING_SYMBOL;
	const ElfW(Sym)* symbol = static_cast<const ElfW(Sym)*>(entry);
	link_map* owner = nullptr;
	if (dladdr1(address, &info, reinterpret_cast<void**>(&owner),
			RTLD_DL_LINKMAP)
			== 0
		|| owner != image)
		return B_MISSING_SYMBOL;

	if (symbolType != B_SYMBOL_TYPE_ANY && symbol != nullptr
		&& info.dli_saddr == address) {
		int type = ELF64_ST_TYPE(symbol->st_info);
		bool text = type == STT_FUNC || type == STT_GNU_IFUNC;
		bool data = type == STT_OBJECT || type == STT_COMMON;
		if ((symbolType == B_SYMBOL_TYPE_TEXT && !text)
			|| (symbolType == B_SYMBOL_TYPE_DATA && !data))
			return B_MISSING_SYMBOL;
	}

	*location = address;
	return B_OK;
}


void*
ImageTable::Open(const std::string& path)
{
	return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}


bool
ImageTable::ExecutableDirectory(std::string& directory)
{
	char path[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0 || path[0] != '/')
		return false;
	path[length] = '\0';
	*strrchr(path, '/') = '\0';
	directory = path;
	return true;
}
