#ifndef RAYDRIFT_TEMPORARY_TREE_H
#define RAYDRIFT_TEMPORARY_TREE_H

#include <string>

// A directory under /tmp, removed with all it holds when the object goes:
//	a.txt                 a file
//	sub/inner             a directory with a file
//	link-to-file -> a.txt
//	link-to-dir -> sub
//	dangling -> missing
class TemporaryTree {
public:
	TemporaryTree();
	~TemporaryTree();

	// The tree's directory with its links resolved.
	const std::string& Root() const;
	std::string PathOf(const std::string& relative) const;

	void MakeFile(const std::string& relative) const;
	void MakeLink(const std::string& relative, const std::string& target) const;

private:
	std::string fRoot;
};

#endif
