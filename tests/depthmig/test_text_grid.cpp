// The text matrix reader: ragged rows, comments, blank lines, both line ends, missing files.
#include <gtest/gtest.h>

#include "depthmig/text_grid.h"
#include "test_support.h"

using namespace tessik;

TEST(DepthmigTextGrid, RaggedCommentedMatrix) {
    const Grid<double> g = load_text_grid(std::string(TESSIK_DEPTHMIG_DATA) + "/ragged_matrix.txt");
    // Rows: full; short (padded with zeros); long (cut); stopped at a word; the last line has no
    // line end and uses tabs and exponents. The line without numbers adds no row.
    const Grid<double> expected = make_grid({{1, 2, 3}, {4, 5, 0}, {6, 7, 8}, {1, 2, 0}, {15, 25, 35}});
    ASSERT_EQ(g.rows, expected.rows);
    ASSERT_EQ(g.cols, expected.cols);
    EXPECT_EQ(g.values, expected.values);
}

TEST(DepthmigTextGrid, ReadsBackTheGriddingFormat) {
    TempDir dir;
    const Grid<double> g = make_grid({{2500, 2500, 3000}, {-1.2345678901e-03, 6.25e6, 0}});
    write_text(dir.file("m.txt"), text_matrix(g));
    const Grid<double> read = load_text_grid(dir.file("m.txt"));
    EXPECT_EQ(read.rows, 2u);
    EXPECT_EQ(read.cols, 3u);
    EXPECT_EQ(read.values, g.values);
}

TEST(DepthmigTextGrid, EmptyWhenMissingOrWithoutNumbers) {
    TempDir dir;
    write_text(dir.file("words.txt"), "# only a comment\n\nabc def\n");
    EXPECT_TRUE(load_text_grid(dir.file("words.txt")).empty());
    EXPECT_TRUE(load_text_grid(dir.file("absent.txt")).empty());
}
