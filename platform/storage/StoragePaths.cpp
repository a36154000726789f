/*
 * Turns path strings into one clean form, finds out what they name and takes them apart. The other
 * functions expect the form CleanPath() yields, with a leading '/' and no trailing one except for
 * the root. Classify() asks the device manager about paths under its root, and ResolveDirectory()
 * and DirectoryNode() use its answer to choose between the published tree and the file system's
 * realpath() and stat().
 */
#include <StoragePaths.h>

#include <DeviceManager.h>
#include <ErrnoTable.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace StoragePaths {

status_t
CleanPath(const char* path, std::string* clean)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;

	std::string absolute;
	if (path[0] != '/') {
		char buffer[PATH_MAX];
		if (getcwd(buffer, sizeof(buffer)) == nullptr)
			return ErrnoTable::StatusForErrno(errno);
		absolute = buffer;
		absolute += '/';
	}
	absolute += path;

	// path has been copied into absolute by now, so it may point into *clean.
	clean->clear();
	size_t start = 0;
	// In the working directory "/home", "a//./b/" becomes "/home/a/b"; the empty components come
	// from doubled and trailing slashes.
	while (start < absolute.size()) {
		size_t end = absolute.find('/', start);
		if (end == std::string::npos)
			end = absolute.size();
		std::string component = absolute.substr(start, end - start);
		if (!component.empty() && component != ".") {
			*clean += '/';
			*clean += component;
		}
		start = end + 1;
	}
	if (clean->empty())
		*clean = "/";
	return B_OK;
}


Kind
Classify(const std::string& path)
{
	const std::string root = DeviceManager::kRootPath;
	// The prefix must end at a component boundary: with the root "/dev/net", "/dev/network" is a
	// real path.
	if (path.compare(0, root.size(), root) != 0
		|| (path.size() > root.size() && path[root.size()] != '/'))
		return KIND_REAL;

	DeviceManager* manager = DeviceManager::Default();
	if (manager->GetNode(root.c_str()) == DeviceManager::NODE_NONE)
		return KIND_HIDDEN;

	switch (manager->GetNode(path.c_str())) {
		case DeviceManager::NODE_ROOT:
			return KIND_DEVICE_ROOT;
		case DeviceManager::NODE_DRIVER:
			return KIND_DRIVER_DIRECTORY;
		case DeviceManager::NODE_DEVICE:
			return KIND_DEVICE;
		case DeviceManager::NODE_PLAIN:
			return KIND_PLAIN_ENTRY;
		case DeviceManager::NODE_NONE:
			break;
	}
	return KIND_REAL;
}


// path and resolved may be the same string, since path is not read again once *resolved is
// written.
status_t
ResolveDirectory(const std::string& path, std::string* resolved)
{
	// ".." taken by the letter first: published directories exist nowhere
	// realpath() could see them.
	std::vector<std::string> components;
	size_t start = 1;
	while (start <= path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string::npos)
			end = path.size();
		std::string component = path.substr(start, end - start);
		if (component == "..") {
			// ".." at the root stays at the root.
			if (!components.empty())
				components.pop_back();
		} else if (!component.empty() && component != ".")
			components.push_back(component);
		start = end + 1;
	}
	std::string lexical;
	for (const std::string& component : components)
		lexical += "/" + component;
	if (lexical.empty())
		lexical = "/";

	switch (Classify(lexical)) {
		case KIND_DEVICE_ROOT:
		case KIND_DRIVER_DIRECTORY:
			*resolved = lexical;
			return B_OK;
		case KIND_DEVICE:
		case KIND_PLAIN_ENTRY:
			return B_NOT_A_DIRECTORY;
		case KIND_HIDDEN:
			return B_ENTRY_NOT_FOUND;
		case KIND_REAL:
			break;
	}

	// The original path is used here, not the lexical one: if "/a/link" leads to "/x/y", then
	// "/a/link/.." is "/x", whereas by the letter it would be "/a".
	char* real = realpath(path.c_str(), nullptr);
	if (real == nullptr)
		return ErrnoTable::StatusForErrno(errno);
	*resolved = real;
	free(real);

	// realpath() also accepts files, so the type needs its own check. *resolved is already written
	// even if this check fails.
	struct stat info;
	if (stat(resolved->c_str(), &info) != 0)
		return ErrnoTable::StatusForErrno(errno);
	if (!S_ISDIR(info.st_mode))
		return B_NOT_A_DIRECTORY;
	return B_OK;
}


void
Split(const std::string& path, std::string* directory, std::string* leaf)
{
	if (path == "/") {
		*directory = "/";
		*leaf = ".";
		return;
	}
	// "/a/b" gives "/a" and "b". For "/a" the slash is at 0 and the part before it empty, so "/"
	// is put in.
	size_t slash = path.rfind('/');
	*directory = slash == 0 ? "/" : path.substr(0, slash);
	*leaf = path.substr(slash + 1);
}


std::string
Join(const std::string& directory, const std::string& leaf)
{
	// Undoes Split() for the root, which has the leaf ".".
	if (leaf == ".")
		return directory;
	if (directory == "/")
		return "/" + leaf;
	return directory + "/" + leaf;
}


status_t
DirectoryNode(const std::string& path, dev_t* device, ino_t* node)
{
	Kind kind = Classify(path);
	if (kind == KIND_DEVICE_ROOT || kind == KIND_DRIVER_DIRECTORY) {
		// FNV-1a: stable, and distinct for the few published directories.
		uint64 hash = 14695981039346656037ull;
		for (char c : path) {
			// Without the cast, bytes above 127 would be sign-extended where char is signed, and
			// give another number.
			hash ^= static_cast<uint8>(c);
			hash *= 1099511628211ull;
		}
		*device = 0;
		*node = static_cast<ino_t>(hash);
		return B_OK;
	}
	if (kind == KIND_HIDDEN)
		return B_ENTRY_NOT_FOUND;

	struct stat info;
	if (stat(path.c_str(), &info) != 0)
		return ErrnoTable::StatusForErrno(errno);
	*device = info.st_dev;
	*node = info.st_ino;
	return B_OK;
}

}
