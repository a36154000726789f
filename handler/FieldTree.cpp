/*
 * Turns the decoder's stream of open and close calls into a tree of nodes, then searches that tree
 * and formats its values. Build passes this object as the sink's cookie; Open appends a node under
 * the innermost open field, or to the root list when none is open, and Close steps back out to the
 * parent. FindAll, Find and ValueText work on the result.
 */
#include "handler/FieldTree.h"

#include "handler/HandlerBinding.h"
#include "handler/HandlerContract.h"

namespace {

void
Collect(const std::vector<FieldNode>& fields, const std::string& name,
	std::vector<const FieldNode*>* found)
{
	for (const FieldNode& field : fields) {
		// A match goes in before its children are searched, so a parent precedes a nested field of
		// the same name.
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
	Build(details, frame.data(), static_cast<uint32>(frame.size()));
}


void
FieldTree::Build(decode_frame_details_func details, const uint8* bytes,
	uint32 length)
{
	fFields.clear();
	fOpen.clear();
	fBalanced = true;
	if (details == nullptr)
		return;
	FrameFieldSink sink = {sizeof(FrameFieldSink), this, &Open, &Close};
	details(bytes, length, &sink);
}


bool
FieldTree::Decode(const uint8* bytes, uint32 length)
{
	image_id image = load_add_on(kHandlerAddOnName);
	// A failed load leaves a negative id, for which Details gives NULL and Build leaves the tree
	// empty.
	decode_frame_details_func details = HandlerBinding::Details(image);
	Build(details, bytes, length);
	if (image >= 0)
		unload_add_on(image);
	return details != nullptr;
}


std::string
FieldTree::ValueText(const FieldNode& field)
{
	static const char kHex[] = "0123456789abcdef";
	std::string text;
	switch (field.kind) {
		case kFrameValueNumber:
			text = std::to_string(field.number);
			break;
		case kFrameValueFlag:
			text = field.number != 0 ? "true" : "false";
			break;
		case kFrameValueText:
			text.assign(field.bytes.begin(), field.bytes.end());
			break;
		case kFrameValueAddress:
			for (size_t i = 0; i < field.bytes.size(); i++) {
				if (i > 0)
					text += ':';
				// High nibble first, with leading zeros kept: the byte 0x0a gives "0a".
				text += kHex[field.bytes[i] >> 4];
				text += kHex[field.bytes[i] & 0xf];
			}
			break;
		case kFrameValueBytes:
			for (uint8 byte : field.bytes) {
				text += kHex[byte >> 4];
				text += kHex[byte & 0xf];
			}
			break;
		default:
			break;
	}
	return text;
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
	// The pointer is taken after the push, because node has been moved from and push_back may have
	// reallocated the list.
	tree->fOpen.push_back(&siblings.back());
}


void
FieldTree::Close(void* cookie)
{
	FieldTree* tree = static_cast<FieldTree*>(cookie);
	// A stray close is only recorded, since pop_back on an empty vector is undefined.
	if (tree->fOpen.empty())
		tree->fBalanced = false;
	else
		tree->fOpen.pop_back();
}
