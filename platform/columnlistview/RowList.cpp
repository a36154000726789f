/*
 * Keeps the order of the rows as pointers in blocks with slack at either end, so that inserting or
 * erasing shifts pointers within a block rather than the whole list. fStarts, and fTops once
 * heights are mixed, run parallel to fBlocks and count from a moving origin: only differences from
 * their first entry mean an index or a height. While the rows share one height, tops are plain
 * multiplication; the first row that differs switches to stored tops until the list is cleared.
 * Lookups cache the last block found and one block's row tops, so even const calls write to the
 * object. The rows themselves are not owned.
 */
#include "RowList.h"

#include <Row.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Equals no block index, so the next LocalTops call recomputes its cache.
const size_t kNoBlock = static_cast<size_t>(-1);

}


RowList::RowList() :
	fCount(0),
	fHeight(0),
	fMixedHeights(false),
	fTotalHeight(0),
	fHint(0),
	fTopsBlock(kNoBlock)
{
}


RowList::~RowList()
{
	for (Block* block : fBlocks)
		delete block;
}


// position is in the numbering of fStarts, not a plain index, and must not be below fStarts[0].
// The block after the last one found is tried first, which suits walking down the list. With
// starts 0, 100 and 200, position 150 has its upper bound at entry 2, so it lies in block 1.
size_t
RowList::FindBlock(int64 position) const
{
	size_t next = fHint + 1;
	if (next < fBlocks.size() && fStarts[next] <= position
		&& position < fStarts[next] + fBlocks[next]->fCount) {
		fHint = next;
		return next;
	}
	size_t block = std::upper_bound(fStarts.begin(), fStarts.end(), position)
		- fStarts.begin() - 1;
	fHint = block;
	return block;
}


// Expects the row to be stored and counted already: a count of 1 means it sets the common height,
// and ComputeTops has to include it.
inline void
RowList::Added(const BRow* row)
{
	if (fMixedHeights)
		return;
	if (fCount == 1)
		fHeight = row->Height();
	else if (row->Height() != fHeight) {
		fMixedHeights = true;
		ComputeTops();
	}
}


// A row came into (delta 1) or left (delta -1) the block. Either the blocks
// after it move, or it and the blocks before it move the other way, which
// shifts every index alike; whichever are fewer.
inline void
RowList::Moved(size_t block, int32 delta, double height)
{
	size_t count = fBlocks.size();
	// With ten blocks starting at 0, 100, 200 and so on, a row added to block 0 only changes its
	// start to -1. Block 1 still says 100 but now begins at index 100 - (-1) = 101.
	if (block + 1 < count - block - 1) {
		for (size_t i = 0; i <= block; i++)
			fStarts[i] -= delta;
		if (fMixedHeights) {
			for (size_t i = 0; i <= block; i++)
				fTops[i] -= delta * height;
		}
	} else {
		for (size_t i = block + 1; i < count; i++)
			fStarts[i] += delta;
		if (fMixedHeights) {
			for (size_t i = block + 1; i < count; i++)
				fTops[i] += delta * height;
		}
	}
	fCount += delta;
	if (fMixedHeights)
		fTotalHeight += delta * height;
	fTopsBlock = kNoBlock;
}


void
RowList::InsertBlock(size_t at, Block* block, int64 start, double top)
{
	// The vectors must stay in step, and start and top must be given in their shifted numbering.
	fBlocks.insert(fBlocks.begin() + at, block);
	fStarts.insert(fStarts.begin() + at, start);
	if (fMixedHeights)
		fTops.insert(fTops.begin() + at, top);
	fTopsBlock = kNoBlock;
}


void
RowList::RemoveBlock(size_t at)
{
	delete fBlocks[at];
	fBlocks.erase(fBlocks.begin() + at);
	fStarts.erase(fStarts.begin() + at);
	if (fMixedHeights)
		fTops.erase(fTops.begin() + at);
	fTopsBlock = kNoBlock;
}


void
RowList::Append(BRow* row)
{
	Block* last = fBlocks.empty() ? nullptr : fBlocks.back();
	// Only room at the end counts here; slack at the front of the last block is left for Insert.
	if (last == nullptr || last->fOffset + last->fCount == kBlockRows) {
		last = new Block;
		last->fOffset = 0;
		last->fCount = 0;
		// The origin may have moved, so the new start is taken from fStarts[0]. Reading fTops[0]
		// is fine because a mixed list has at least one block: Clear drops the flag along with the
		// blocks.
		int64 start = fBlocks.empty() ? 0 : fStarts[0] + fCount;
		double top = fMixedHeights ? fTops[0] + fTotalHeight : 0;
		InsertBlock(fBlocks.size(), last, start, top);
	}
	last->fRows[last->fOffset + last->fCount++] = row;
	fCount++;
	if (fMixedHeights)
		fTotalHeight += row->Height();
	fTopsBlock = kNoBlock;
	Added(row);
}


void
RowList::Insert(int32 index, BRow* row)
{
	if (index >= fCount) {
		Append(row);
		return;
	}
	size_t block = BlockOf(index);
	int32 local = Local(block, index);
	if (fBlocks[block]->fCount == kBlockRows) {
		if (block == 0 && local == 0) {
			// Rows arriving first again and again (a list sorted newest
			// first) fill a new block from its end.
			Block* first = new Block;
			// With the offset at the very end there is no room after, so the code below takes the
			// branch that steps fOffset back and puts the row in the last slot.
			first->fOffset = kBlockRows;
			first->fCount = 0;
			InsertBlock(0, first, fStarts[0], fMixedHeights ? fTops[0] : 0);
		} else {
			Split(block);
			int32 lower = fBlocks[block]->fCount;
			// A position equal to the lower half's count stays there, at its end. If 4 rows were
			// kept, position 4 is appended to them and position 6 becomes 2 in the upper block.
			if (local > lower) {
				local -= lower;
				block++;
			}
		}
	}

	Block* into = fBlocks[block];
	BRow** rows = into->fRows + into->fOffset;
	bool roomBefore = into->fOffset > 0;
	bool roomAfter = into->fOffset + into->fCount < kBlockRows;
	// A full block was split or avoided above, so there is room on at least one side. Where both
	// have some, the side with fewer pointers to move gives way.
	if (roomBefore && (!roomAfter || local < into->fCount / 2)) {
		if (local > 0)
			memmove(rows - 1, rows, local * sizeof(BRow*));
		into->fOffset--;
		into->fRows[into->fOffset + local] = row;
	} else {
		memmove(rows + local + 1, rows + local,
			(into->fCount - local) * sizeof(BRow*));
		rows[local] = row;
	}
	into->fCount++;
	// Moved must run first, since Added relies on the new count. If this row is the first of
	// another height, Moved skips the tops and Added computes them all.
	Moved(block, 1, row->Height());
	Added(row);
}


// A full block keeps its first half; the second moves to a new block after
// it, centred there so that it has room on both sides.
void
RowList::Split(size_t block)
{
	Block* lower = fBlocks[block];
	int32 keep = lower->fCount / 2;
	int32 moved = lower->fCount - keep;
	Block* upper = new Block;
	upper->fOffset = (kBlockRows - moved) / 2;
	upper->fCount = moved;
	memcpy(upper->fRows + upper->fOffset, lower->fRows + lower->fOffset + keep,
		moved * sizeof(BRow*));
	lower->fCount = keep;
	// Taken after fCount was cut, though BlockHeight goes by keep; the total and the other blocks'
	// starts do not change.
	double top = fMixedHeights ? fTops[block] + BlockHeight(lower, keep) : 0;
	InsertBlock(block + 1, upper, fStarts[block] + keep, top);
}


void
RowList::Erase(int32 index)
{
	size_t block = BlockOf(index);
	int32 local = Local(block, index);
	Block* from = fBlocks[block];
	BRow** rows = from->fRows + from->fOffset;
	// Only mixed heights need it: the row itself is left untouched.
	double height = fMixedHeights ? rows[local]->Height() : 0;
	if (local < from->fCount / 2) {
		if (local > 0)
			memmove(rows + 1, rows, local * sizeof(BRow*));
		from->fOffset++;
	} else {
		memmove(rows + local, rows + local + 1,
			(from->fCount - local - 1) * sizeof(BRow*));
	}
	from->fCount--;
	Moved(block, -1, height);
	// An emptied block now has the same start as the one after it, so dropping it, even the first,
	// changes no index. Clearing at zero also lets the next row set a new common height.
	if (fCount == 0)
		Clear();
	else if (from->fCount == 0)
		RemoveBlock(block);
	else if (from->fCount <= kBlockRows / 8)
		MergeIfSparse(block);
}


// A block left with few rows joins a neighbour when the two fit in half a
// block, so that rows removed here and there do not leave the list mostly
// empty blocks.
void
RowList::MergeIfSparse(size_t block)
{
	size_t count = fBlocks.size();
	if (count < 2)
		return;
	size_t other;
	if (block == 0)
		other = 1;
	else if (block == count - 1)
		other = block - 1;
	else {
		other = fBlocks[block - 1]->fCount <= fBlocks[block + 1]->fCount
			? block - 1
			: block + 1;
	}
	size_t low = std::min(block, other);
	Block* first = fBlocks[low];
	Block* second = fBlocks[low + 1];
	if (first->fCount + second->fCount > kBlockRows / 2)
		return;
	// The lower block slides to the front of its array so that the other's rows fit behind it. It
	// keeps its start and top, so only the upper block's entries go.
	memmove(first->fRows, first->fRows + first->fOffset,
		first->fCount * sizeof(BRow*));
	first->fOffset = 0;
	memcpy(first->fRows + first->fCount, second->fRows + second->fOffset,
		second->fCount * sizeof(BRow*));
	first->fCount += second->fCount;
	RemoveBlock(low + 1);
}


void
RowList::Clear()
{
	for (Block* block : fBlocks)
		delete block;
	// A cleared list of a million rows gives its memory back.
	std::vector<Block*>().swap(fBlocks);
	std::vector<int64>().swap(fStarts);
	std::vector<double>().swap(fTops);
	std::vector<double>().swap(fLocalTops);
	fCount = 0;
	fHeight = 0;
	fMixedHeights = false;
	fTotalHeight = 0;
	fHint = 0;
	fTopsBlock = kNoBlock;
}


// The blocks keep their counts, so nothing but the rows' tops changes, and
// rows that may lie anywhere in memory are not touched.
void
RowList::Reorder(const std::vector<BRow*>& rows)
{
	// rows must hold the same rows as the list, fCount of them: the copy does not check the
	// length, and the common height is kept as it is.
	size_t next = 0;
	for (Block* block : fBlocks) {
		std::copy(rows.begin() + next, rows.begin() + next + block->fCount,
			block->fRows + block->fOffset);
		next += block->fCount;
	}
	if (fMixedHeights)
		ComputeTops();
	fTopsBlock = kNoBlock;
}


int32
RowList::IndexOf(const BRow* row, int32 hint) const
{
	if (fCount == 0 || row == nullptr)
		return -1;
	// At(hint) is compared before it is believed, so a stale hint merely falls through to the last
	// row and then to a scan of every block.
	if (hint >= 0 && hint < fCount && At(hint) == row)
		return hint;
	if (Last() == row)
		return fCount - 1;
	int32 index = 0;
	for (const Block* block : fBlocks) {
		BRow* const* rows = block->fRows + block->fOffset;
		for (int32 i = 0; i < block->fCount; i++) {
			if (rows[i] == row)
				return index + i;
		}
		index += block->fCount;
	}
	return -1;
}


double
RowList::BlockHeight(const Block* block, int32 count)
{
	double height = 0;
	for (int32 i = 0; i < count; i++)
		height += block->fRows[block->fOffset + i]->Height();
	return height;
}


void
RowList::ComputeTops()
{
	fTops.resize(fBlocks.size());
	double top = 0;
	for (size_t i = 0; i < fBlocks.size(); i++) {
		fTops[i] = top;
		top += BlockHeight(fBlocks[i], fBlocks[i]->fCount);
	}
	fTotalHeight = top;
	fTopsBlock = kNoBlock;
}


const double*
RowList::LocalTops(size_t block) const
{
	if (fTopsBlock != block) {
		const Block* found = fBlocks[block];
		// One entry more than there are rows, the last being the block's height. The pointer
		// returned holds only until another block is asked for or the list changes.
		fLocalTops.resize(found->fCount + 1);
		double top = 0;
		for (int32 i = 0; i < found->fCount; i++) {
			fLocalTops[i] = top;
			top += found->fRows[found->fOffset + i]->Height();
		}
		fLocalTops[found->fCount] = top;
		fTopsBlock = block;
	}
	return fLocalTops.data();
}


double
RowList::Top(int32 index) const
{
	if (!fMixedHeights)
		return static_cast<double>(index) * fHeight;
	// One past the last row gives the bottom of the list, as the multiplication above does for
	// equal heights.
	if (index >= fCount)
		return fTotalHeight;
	size_t block = BlockOf(index);
	return fTops[block] - fTops[0] + LocalTops(block)[Local(block, index)];
}


double
RowList::HeightOf(int32 index) const
{
	return At(index)->Height();
}


double
RowList::TotalHeight() const
{
	if (!fMixedHeights)
		return static_cast<double>(fCount) * fHeight;
	return fTotalHeight;
}


int32
RowList::IndexAt(double y) const
{
	if (fCount == 0)
		return -1;
	if (y <= 0)
		return 0;
	if (!fMixedHeights) {
		// Rows without height cannot be told apart by y, and dividing by zero is avoided.
		if (fHeight <= 0)
			return 0;
		// With rows of 16, y 40 gives 2.5 and so row 2; a y beyond the end gives the last row.
		return static_cast<int32>(
			std::min<double>(std::floor(y / fHeight), fCount - 1));
	}
	// The last row whose top is at or above y.
	double target = fTops[0] + y;
	size_t block = std::upper_bound(fTops.begin(), fTops.end(), target)
		- fTops.begin() - 1;
	const double* tops = LocalTops(block);
	int32 count = fBlocks[block]->fCount;
	// The same search within the block: with tops 0, 16 and 36, an offset of 20 has its upper
	// bound at entry 2, so it is in row 1. The extra entry is left out of the range, so a y past
	// the end stays on the last row.
	int32 local = static_cast<int32>(
		std::upper_bound(tops, tops + count, target - fTops[block]) - tops - 1);
	int32 index = static_cast<int32>(fStarts[block] - fStarts[0]) + local;
	return std::min(index, fCount - 1);
}
