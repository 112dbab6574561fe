/*
 * Reads the expected compatibility tables from text files into plain nested vectors for tests to
 * compare with the library. ReadTableLines drops blank lines and those starting with #, SplitRow
 * takes off the row number, and the two table readers parse the rest in their own formats.
 * Problems in a file are reported as test failures while reading goes on, so a table of the full
 * size is returned in any case where the numbers parse.
 */
#pragma once

#include "Base/Types.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace VARO {

// The compatibility tables as transcribed by hand into HBK/Tests/Data/ConnectionFields, read
// without any of the code under test. table[a][b] is the result code of types a and b.
using CompatibilityTableData = std::vector<std::vector<u32>>;

// A file that cannot be opened is reported and gives no lines, so the tables then keep their fill
// values.
inline std::vector<std::string> ReadTableLines(const char* fileName)
{
    const std::string path = std::string(KIVMAKER_TEST_DATA) + "/ConnectionFields/" + fileName;
    std::ifstream file(path);
    EXPECT_TRUE(file) << "cannot open " << path;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line))
    {
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    }
    return lines;
}

// Splits "row: rest" into its row number and the rest.
inline bool SplitRow(const std::string& line, u32& row, std::string& rest)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return false;
    // std::stoul throws when no number stands before the colon, which ends the calling test.
    row = static_cast<u32>(std::stoul(line.substr(0, colon)));
    rest = line.substr(colon + 1);
    return true;
}

// Rows of one result code per column.
inline CompatibilityTableData ReadAxleTableData(u32 size)
{
    // 99 marks entries no row has set; a missing row then differs from the library's codes and
    // cannot pass unnoticed.
    CompatibilityTableData table(size, std::vector<u32>(size, 99));
    for (const std::string& line : ReadTableLines("AxleCompatibility.txt"))
    {
        u32 row = 0;
        std::string rest;
        EXPECT_TRUE(SplitRow(line, row, rest)) << line;
        EXPECT_LT(row, size) << line;
        // EXPECT does not leave the function, so the bad row must be skipped by hand before it is
        // used as an index.
        if (row >= size)
            continue;
        std::istringstream values(rest);
        std::vector<u32> entries;
        u32 value = 0;
        while (values >> value)
            entries.push_back(value);
        EXPECT_EQ(entries.size(), size) << line;
        // A row of the wrong length is dropped whole, because later code indexes each row up to
        // size.
        if (entries.size() == size)
            table[row] = entries;
    }
    return table;
}

// Every pair blocks (1) except those listed: "row: value with c1, c2; value with every type except c".
inline CompatibilityTableData ReadPlanarTableData(u32 size)
{
    CompatibilityTableData table(size, std::vector<u32>(size, 1));
    for (const std::string& line : ReadTableLines("PlanarCompatibility.txt"))
    {
        u32 row = 0;
        std::string rest;
        EXPECT_TRUE(SplitRow(line, row, rest)) << line;
        EXPECT_LT(row, size) << line;
        if (row >= size)
            continue;
        std::istringstream clauses(rest);
        std::string clause;
        // For "3: 4 with 5, 6; 2 with 8", row 3 gets 4 in columns 5 and 6 and then 2 in column 8.
        // A later clause overwrites an earlier one. The mirrored entries are not set; they must
        // come from their own rows.
        while (std::getline(clauses, clause, ';'))
        {
            std::istringstream words(clause);
            u32 value = 0;
            std::string with;
            words >> value >> with;
            EXPECT_EQ(with, "with") << line;
            std::string columns;
            std::getline(words, columns);
            // Starts with a blank because reading the word "with" stops just before it.
            const std::string everyExcept = " every type except ";
            // Searching backwards from position 0 finds the text only at the very start, so this
            // is a prefix test.
            if (columns.rfind(everyExcept, 0) == 0)
            {
                const u32 except = static_cast<u32>(std::stoul(columns.substr(everyExcept.size())));
                for (u32 column = 0; column < size; ++column)
                {
                    if (column != except)
                        table[row][column] = value;
                }
                continue;
            }
            std::istringstream list(columns);
            std::string column;
            while (std::getline(list, column, ','))
            {
                // std::stoul skips the blank after a comma.
                const u32 index = static_cast<u32>(std::stoul(column));
                EXPECT_LT(index, size) << line;
                if (index < size)
                    table[row][index] = value;
            }
        }
    }
    return table;
}

} // namespace VARO
