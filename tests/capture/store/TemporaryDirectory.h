#ifndef RAYDRIFT_TEMPORARY_DIRECTORY_H
#define RAYDRIFT_TEMPORARY_DIRECTORY_H

#include <string>

// A fresh directory under /tmp, removed with everything in it on
// destruction (permissions are restored first so removal cannot fail).
class TemporaryDirectory {
public:
	TemporaryDirectory();
	~TemporaryDirectory();

	std::string Path(const std::string& name = "") const;

	std::string fPath;
};

#endif
