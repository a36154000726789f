/*
 * Turns the decoder's open and close callbacks into a tree that tests can search. Build passes a
 * sink with the tree itself as cookie, and fOpen serves as a stack whose last entry is the parent
 * of the next field. Searches return pointers into the tree, so they hold only until the next
 * Build.
 */
#include "tests/details/FieldTree.h"

namespace {

void
Collect(const std::vector<FieldNode>& fields, const std::string& name,
	std::vector<const FieldNode*>* found)
{
	// A field is added before its children, so Find's front entry is the first one opened.
	for (const FieldNode& field : fields) {
		if (field.name == name)
			found->push_back(&field);
		Collect(field.children, name, found);
	}
}

}


void
FieldTree::Build(decode_frame_details_func details,
	const std::vector<uint8>& frame)
{
	fFields.clear();
	fOpen.clear();
	fBalanced = true;
	FrameFieldSink sink = {sizeof(FrameFieldSink), this, &Open, &Close};
	details(frame.data(), static_cast<uint32>(frame.size()), &sink);
}


std::vector<const FieldNode*>
FieldTree::FindAll(const std::string& name) const
{
	std::vector<const FieldNode*> found;
	Collect(fFields, name, &found);
	return found;
}


const FieldNode*
FieldTree::Find(const std::string& name) const
{
	std::vector<const FieldNode*> found = FindAll(name);
	return found.empty() ? nullptr : found.front();
}


void
FieldTree::Open(void* cookie, const FrameField* field)
{
	FieldTree* tree = static_cast<FieldTree*>(cookie);
	FieldNode node;
	node.name = field->fName;
	node.label = field->fLabel;
	node.kind = field->fKind;
	node.number = field->fNumber;
	if (field->fBytes != nullptr)
		node.bytes.assign(field->fBytes, field->fBytes + field->fByteCount);
	node.offset = field->fOffset;
	node.length = field->fLength;
	std::vector<FieldNode>& siblings = tree->fOpen.empty()
		? tree->fFields
		: tree->fOpen.back()->children;
	siblings.push_back(std::move(node));
	tree->fOpen.push_back(&siblings.back());
}


void
FieldTree::Close(void* cookie)
{
	FieldTree* tree = static_cast<FieldTree*>(cookie);
	// A surplus close is recorded, since popping an empty vector is undefined.
	if (tree->fOpen.empty())
		tree->fBalanced = false;
	else
		tree->fOpen.pop_back();
}
