#include <RadiotapHeader.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Case {
	const char* name;
	std::vector<uint8> capture;
	bool valid;
	size_t length;
	bool fcs;
};

// A MAC frame of 10 bytes follows every header below.
std::vector<uint8>
WithFrame(std::vector<uint8> header, size_t trailer = 0)
{
	for (int i = 0; i < 10 + int(trailer); i++)
		header.push_back(static_cast<uint8>(0xd4 + i));
	return header;
}

}


TEST(RadiotapHeaderTest, ParsesLengthAndFCSFlag)
{
	const Case cases[] = {
		{"bare header", WithFrame({0, 0, 8, 0, 0, 0, 0, 0}), true, 8, false},
		{"flags without FCS", WithFrame({0, 0, 9, 0, 0x02, 0, 0, 0, 0x00}),
			true, 9, false},
		{"flags with FCS", WithFrame({0, 0, 9, 0, 0x02, 0, 0, 0, 0x10}, 4),
			true, 9, true},
		{"other flags only",
			WithFrame({0, 0, 9, 0, 0x02, 0, 0, 0, 0x02 | 0x40}), true, 9,
			false},
		// After one bitmap word the TSFT starts aligned at 8, the flags
		// follow at 16.
		{"TSFT before flags",
			WithFrame({0, 0, 18, 0, 0x03, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0x10,
						  0},
				4),
			true, 18, true},
		// Two bitmap words end at 12: the TSFT is padded to 16, so the flags
		// sit at 24, not at 20.
		{"TSFT padded to its alignment",
			WithFrame({0, 0, 26, 0, 0x03, 0, 0, 0x80, 0, 0, 0, 0, 0x10, 0x10,
				0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
				0x00, 0}),
			true, 26, false},
		// Three bitmap words end at 16, the TSFT fills 16 to 23, the flags
		// sit at 24.
		{"bitmap chain",
			WithFrame({0, 0, 26, 0, 0x03, 0, 0, 0x80, 0, 0, 0, 0x80, 0, 0, 0, 0,
						  1, 2, 3, 4, 5, 6, 7, 8, 0x10, 0},
				4),
			true, 26, true},
		{"rate only, no flags", WithFrame({0, 0, 9, 0, 0x04, 0, 0, 0, 0x10}),
			true, 9, false},
		{"version 1", WithFrame({1, 0, 8, 0, 0, 0, 0, 0}), false, 0, false},
		{"length below 8", WithFrame({0, 0, 7, 0, 0, 0, 0, 0}), false, 0,
			false},
		{"length past the capture", {0, 0, 40, 0, 0, 0, 0, 0, 1, 2}, false, 0,
			false},
		{"shorter than the fixed part", {0, 0, 8, 0, 0}, false, 0, false},
		{"bitmap chain past the header", WithFrame({0, 0, 8, 0, 0, 0, 0, 0x80}),
			false, 0, false},
		{"flags past the header", WithFrame({0, 0, 8, 0, 0x02, 0, 0, 0}), false,
			0, false},
		{"FCS flagged, no room for it", {0, 0, 9, 0, 0x02, 0, 0, 0, 0x10, 1, 2},
			false, 0, false},
	};

	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		RadiotapHeader header;
		ASSERT_EQ(header.Parse(test.capture.data(), test.capture.size()),
			test.valid);
		if (!test.valid)
			continue;
		EXPECT_EQ(header.Length(), test.length);
		EXPECT_EQ(header.HasFCS(), test.fcs);
		EXPECT_EQ(header.FrameLength(test.capture.size()),
			test.capture.size() - test.length - (test.fcs ? 4 : 0));
	}
}


TEST(RadiotapHeaderTest, NullAndEmptyCapturesAreRejected)
{
	RadiotapHeader header;
	EXPECT_FALSE(header.Parse(nullptr, 0));
	const uint8 byte = 0;
	EXPECT_FALSE(header.Parse(&byte, 0));
}
