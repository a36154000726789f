#ifndef _ROW_LIST_H
#define _ROW_LIST_H

#include <SupportDefs.h>

#include <vector>

class BRow;

// The rows of a list view in display order, in blocks of up to kBlockRows
// pointers. A block's rows may start anywhere in it, so a row goes into or
// leaves its place by moving the rows on the shorter side within its block,
// and a full block splits in two: a row inserted anywhere in a million
// moves a few kilobytes, not megabytes. Appends fill blocks to the end, 8
// bytes a row; rows that keep arriving first fill a new block from its end.
//
// Each block's position is kept in a table, and a row's index is its
// position less the first block's. A change in a block moves the positions
// of the blocks on its shorter side, so the first row comes and goes at
// O(1). While every row has the height of the first, a row's top is its
// index times that height; once heights differ, the blocks' tops are kept
// the same way.
class RowList {
public:
	RowList();
	~RowList();

	int32 Count() const
	{
		return fCount;
	}

	BRow* At(int32 index) const
	{
		size_t block = BlockOf(index);
		const Block* found = fBlocks[block];
		return found->fRows[found->fOffset + Local(block, index)];
	}

	BRow* Last() const
	{
		const Block* last = fBlocks.back();
		return last->fRows[last->fOffset + last->fCount - 1];
	}

	void Append(BRow* row);
	// index from 0 to Count().
	void Insert(int32 index, BRow* row);
	void Erase(int32 index);
	// Forgets every row without deleting them.
	void Clear();
	// The same rows in another order (a sort): as many as Count().
	void Reorder(const std::vector<BRow*>& rows);

	template<typename Visit>
	void ForEach(Visit visit) const
	{
		for (const Block* block : fBlocks) {
			BRow* const* rows = block->fRows + block->fOffset;
			for (int32 i = 0; i < block->fCount; i++)
				visit(rows[i]);
		}
	}

	// The first index whose row satisfies the predicate, Count() when none
	// does; every row after one that does must satisfy it too. A search
	// over the blocks' first rows, then within one block.
	template<typename Predicate>
	int32 FirstWhere(Predicate predicate) const
	{
		size_t low = 0;
		size_t high = fBlocks.size();
		while (low < high) {
			size_t middle = low + (high - low) / 2;
			const Block* block = fBlocks[middle];
			if (predicate(block->fRows[block->fOffset]))
				high = middle;
			else
				low = middle + 1;
		}
		if (low == 0)
			return 0;
		size_t found = low - 1;
		const Block* block = fBlocks[found];
		BRow* const* rows = block->fRows + block->fOffset;
		int32 first = 1;
		int32 last = block->fCount;
		while (first < last) {
			int32 middle = first + (last - first) / 2;
			if (predicate(rows[middle]))
				last = middle;
			else
				first = middle + 1;
		}
		return static_cast<int32>(fStarts[found] - fStarts[0]) + first;
	}

	// -1 when the row is not in the list. The hint, the last and the first
	// rows are tried before the scan.
	int32 IndexOf(const BRow* row, int32 hint = -1) const;

	// Content coordinates, the first row's top at 0; Top(Count()) is the
	// bottom of the last row.
	double Top(int32 index) const;
	double HeightOf(int32 index) const;
	double TotalHeight() const;
	// The row covering y, clamped to the rows there are; -1 when empty.
	int32 IndexAt(double y) const;

private:
	static const int32 kBlockRows = 1024;

	struct Block {
		int32 fOffset;
		int32 fCount;
		BRow* fRows[kBlockRows];
	};

	RowList(const RowList&) = delete;
	RowList& operator=(const RowList&) = delete;

	// The block that holds the row at index: the one last looked up, or the
	// next, when it does.
	size_t BlockOf(int32 index) const
	{
		int64 position = fStarts[0] + index;
		size_t hint = fHint;
		if (hint < fBlocks.size() && fStarts[hint] <= position
			&& position < fStarts[hint] + fBlocks[hint]->fCount) {
			return hint;
		}
		return FindBlock(position);
	}
	size_t FindBlock(int64 position) const;
	int32 Local(size_t block, int32 index) const
	{
		return static_cast<int32>(fStarts[0] + index - fStarts[block]);
	}

	void Added(const BRow* row);
	void Moved(size_t block, int32 delta, double height);
	void InsertBlock(size_t at, Block* block, int64 start, double top);
	void RemoveBlock(size_t at);
	void Split(size_t block);
	void MergeIfSparse(size_t block);
	static double BlockHeight(const Block* block, int32 count);
	void ComputeTops();
	const double* LocalTops(size_t block) const;

	std::vector<Block*> fBlocks;
	// The position of each block's first row.
	std::vector<int64> fStarts;
	// With mixed heights, the top of each block's first row in the same
	// shifting frame as fStarts; empty otherwise.
	std::vector<double> fTops;
	int32 fCount;
	float fHeight;
	bool fMixedHeights;
	double fTotalHeight;

	// The block last looked up: drawing and scans go row after row.
	mutable size_t fHint;
	// The tops within one block, relative to its first row, built when a
	// row's top is asked for with mixed heights.
	mutable size_t fTopsBlock;
	mutable std::vector<double> fLocalTops;
};

#endif
