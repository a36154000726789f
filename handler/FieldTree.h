#ifndef RAYDRIFT_FIELD_TREE_H
#define RAYDRIFT_FIELD_TREE_H

#include "handler/FrameDetails.h"

#include <string>
#include <vector>

// A frame's details kept as a tree of copies, built from the add-on's sink:
// nothing in it points into the add-on's image or the frame, so it outlives
// both (the inspector keeps one after the capture and the add-on are gone).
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
	// details NULL: an add-on without the entry point; the tree is empty.
	void Build(decode_frame_details_func details, const uint8* bytes,
		uint32 length);
	// Binds the add-on for this frame alone, so the tree does not depend
	// on a binding the caller may have released. False when the add-on is
	// missing or has no details: the tree is then empty.
	bool Decode(const uint8* bytes, uint32 length);

	const std::vector<FieldNode>& Fields() const
	{
		return fFields;
	}
	// Depth first, in the order the decoder gave them.
	std::vector<const FieldNode*> FindAll(const std::string& name) const;
	const FieldNode* Find(const std::string& name) const;
	// The value as raydrift-cli show writes it: a number in decimal, an
	// address as aa:bb:cc:dd:ee:ff, a text as it is, a flag as true or
	// false, bytes as hex digits; empty for a group.
	static std::string ValueText(const FieldNode& field);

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
