#ifndef RAYDRIFT_TESTS_DETAILS_FIELD_TREE_H
#define RAYDRIFT_TESTS_DETAILS_FIELD_TREE_H

#include "handler/FrameDetails.h"

#include <string>
#include <vector>

// A frame's details kept as a tree, as a caller of the entry point builds
// it from the sink.
struct FieldNode {
	std::string name;
	std::string label;
	uint32 kind;
	uint64 number;
	std::vector<uint8> bytes;
	uint32 offset;
	uint32 length;
	std::vector<FieldNode> children;
};

class FieldTree {
public:
	void Build(decode_frame_details_func details,
		const std::vector<uint8>& frame);

	const std::vector<FieldNode>& Fields() const
	{
		return fFields;
	}
	// Depth first, in the order the decoder gave them.
	std::vector<const FieldNode*> FindAll(const std::string& name) const;
	const FieldNode* Find(const std::string& name) const;
	// False when a close came without its open or a field stayed open.
	bool Balanced() const
	{
		return fBalanced && fOpen.empty();
	}

private:
	static void Open(void* cookie, const FrameField* field);
	static void Close(void* cookie);

	std::vector<FieldNode> fFields;
	// Each is the last child of the one before, so growing the innermost
	// list never moves an open node.
	std::vector<FieldNode*> fOpen;
	bool fBalanced = true;
};

#endif
