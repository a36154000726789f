#ifndef _ROW_ORDER_H
#define _ROW_ORDER_H

#include <SupportDefs.h>

#include <vector>

class BColumn;
class BField;
class BRow;

// The order of rows by a list's sort keys, taken in turn. A row without a
// field the key's column accepts is empty there, and an empty field sorts
// before every present one; a descending key reverses its whole result, so
// empty fields then come last. That keeps the comparison an order (skipping
// a key where one row lacks it would not be), and every sort and sorted
// insertion of the list goes through it, so they agree.
class RowOrder {
public:
	explicit RowOrder(const std::vector<BColumn*>& keys);

	// Negative when first sorts before second, positive when after, 0 when
	// the keys do not tell them apart.
	int Compare(const BRow* first, const BRow* second) const;

	// Compares one row with many (a sorted insertion), its first key's
	// field looked up once.
	class Probe {
	public:
		Probe(const RowOrder& order, const BRow* row);
		// As Compare(row, other).
		int CompareTo(const BRow* other) const;

	private:
		const RowOrder& fOrder;
		const BRow* fRow;
		BField* fFirst;
	};

	// Stable: rows the keys do not tell apart keep their order. False when
	// they were in order already and nothing moved.
	bool Sort(std::vector<BRow*>* rows) const;

private:
	BField* KeyField(const BRow* row, size_t key) const;

	const std::vector<BColumn*>& fKeys;
};

#endif
