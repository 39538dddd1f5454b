#include "ReadAhead.h"
#include "IoError.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolbrant {
namespace {

using test::TTempDir;
using test::WriteFile;

constexpr std::size_t kPiece = TReadAhead::kPieceSize;

// What the scan gets back of one file.
struct TTaken {
    std::string Bytes;
    int Pieces = 0;
    int ErrorCode = 0; // the EInOutError of its last piece, 0 when none
    bool HadIdentity = false;
};

// Takes every piece of every file, checking that they come file by file.
std::vector<TTaken> TakeAll(TReadAhead& readAhead, std::size_t files) {
    std::vector<TTaken> taken(files);
    for (std::size_t file = 0; file < files; ++file) {
        for (bool first = true;; first = false) {
            const TReadAhead::TPiece& piece = readAhead.Next();
            EXPECT_EQ(piece.File, file);
            EXPECT_EQ(piece.First, first) << "file " << file;
            if (piece.First) taken[file].HadIdentity = piece.Identity.has_value();
            taken[file].Bytes.append(reinterpret_cast<const char*>(piece.Bytes), piece.Size);
            ++taken[file].Pieces;
            if (piece.Error) {
                EXPECT_TRUE(piece.Last);
                try {
                    std::rethrow_exception(piece.Error);
                } catch (const EInOutError& error) {
                    taken[file].ErrorCode = error.Code();
                }
            }
            if (piece.Last) break;
        }
    }
    return taken;
}

// Files of every size around a piece's, a missing one among them, read by one
// to three readers: each comes back whole, in list order, and the missing one
// in its place with its error.
TEST(ReadAhead, GivesEveryFileWholeInListOrder) {
    TTempDir dir;
    const std::vector<std::size_t> sizes = {
        0, 1, kPiece - 1, kPiece, kPiece + 1, 3 * kPiece + 5, 200, 20 * kPiece + 7, 2};
    std::vector<std::string> paths, contents;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::string bytes(sizes[i], '\0');
        for (std::size_t b = 0; b < bytes.size(); ++b)
            bytes[b] = static_cast<char>('a' + (b * 7 + i) % 26);
        paths.push_back(dir / (std::to_string(i) + ".f"));
        contents.push_back(bytes);
        WriteFile(paths.back(), bytes);
        if (i == 5) {
            paths.push_back(dir / "missing");
            contents.push_back("");
        }
    }
    for (unsigned readers : {1u, 2u, 3u}) {
        TReadAhead readAhead(paths, readers);
        std::vector<TTaken> taken = TakeAll(readAhead, paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const bool missing = paths[i] == dir / "missing";
            EXPECT_EQ(taken[i].Bytes, contents[i]) << paths[i] << ", readers " << readers;
            EXPECT_EQ(taken[i].ErrorCode, missing ? 2 : 0) << paths[i];
#ifndef _WIN32
            EXPECT_EQ(taken[i].HadIdentity, !missing) << paths[i];
#endif
        }
        // One read per piece, and the read that would give 0 is spared when
        // the size on record says the file has ended.
        EXPECT_EQ(taken[4].Pieces, 2);
        EXPECT_EQ(taken[3].Pieces, 2) << "a full last piece, then the empty read";
    }
}

// Many files through two to eight readers: the order holds however the
// readers interleave, and no piece a reader's ring still holds is written over
// by the next, whether small pieces are packed many to a ring or large ones
// go on past its end at its start.
TEST(ReadAhead, KeepsTheOrderAndBytesOfManyFiles) {
    TTempDir dir;
    const std::size_t sizes[] = {1, 5000, kPiece, 70000, kPiece + 3, 12, 2 * kPiece - 1};
    std::vector<std::string> paths, contents;
    for (std::size_t i = 0; i < 600; ++i) {
        std::string bytes = std::to_string(i) + ":";
        std::size_t size = i % 5 == 0 ? sizes[i / 5 % std::size(sizes)] : bytes.size();
        while (bytes.size() < size)
            bytes += static_cast<char>('a' + (i + bytes.size()) % 26);
        paths.push_back(dir / (std::to_string(i) + ".s"));
        contents.push_back(bytes.substr(0, std::max(size, std::size_t{1})));
        WriteFile(paths.back(), contents.back());
    }
    for (unsigned readers : {2u, 8u}) {
        for (int round = 0; round < 3; ++round) {
            TReadAhead readAhead(paths, readers);
            std::vector<TTaken> taken = TakeAll(readAhead, paths.size());
            for (std::size_t i = 0; i < paths.size(); ++i)
                ASSERT_EQ(taken[i].Bytes, contents[i]) << "file " << i << ", readers " << readers;
        }
    }
}

// A dropped file is read no further: what follows it is its last piece, after
// at most the pieces already read ahead; the next file comes whole.
TEST(ReadAhead, ADroppedFileIsReadNoFurther) {
    TTempDir dir;
    const std::size_t large = TReadAhead::kHandOverSize - 1; // read here to its end
    WriteFile(dir / "large", std::string(large, 'x'));
    WriteFile(dir / "next", "after");
    std::vector<std::string> paths = {dir / "large", dir / "next"};
    TReadAhead readAhead(paths, 1);
    ASSERT_TRUE(readAhead.Next().First);
    readAhead.DropRestOfFile();
    int pieces = 1;
    while (!readAhead.Next().Last)
        ++pieces;
    EXPECT_LT(pieces, 40) << "the reader went on reading the dropped file";
    const TReadAhead::TPiece& next = readAhead.Next();
    EXPECT_EQ(next.File, 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(next.Bytes), next.Size), "after");
    EXPECT_TRUE(next.Last);
}

// A large file comes as one piece whose Rest is the file, open, read up to
// the piece's end; the files after it come as usual.
TEST(ReadAhead, HandsOverTheRestOfALargeFile) {
    TTempDir dir;
    std::string large(TReadAhead::kHandOverSize, 'z');
    large[kPiece] = 'R';
    WriteFile(dir / "large", large);
    WriteFile(dir / "next", "after");
    std::vector<std::string> paths = {dir / "large", dir / "next"};
    TReadAhead readAhead(paths, 2);
    const TReadAhead::TPiece& first = readAhead.Next();
    ASSERT_TRUE(first.Rest);
    EXPECT_TRUE(first.First && first.Last);
    EXPECT_EQ(first.Size, kPiece);
    unsigned char byte = 0;
    EXPECT_EQ(first.Rest->Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 'R');
    EXPECT_EQ(first.Rest->Size(), static_cast<std::int64_t>(large.size()));
    first.Rest->Close();
    const TReadAhead::TPiece& next = readAhead.Next();
    EXPECT_EQ(next.File, 1u);
    EXPECT_FALSE(next.Rest);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(next.Bytes), next.Size), "after");
}

// Readers waiting on full rings, and readers in the middle of the list, stop
// when the scan gives up early.
TEST(ReadAhead, StopsWhenTheScanGivesUpEarly) {
    TTempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i) {
        paths.push_back(dir / (std::to_string(i) + ".big"));
        WriteFile(paths.back(), std::string(40 * kPiece, 'y'));
    }
    for (int taken : {0, 1, 5}) {
        TReadAhead readAhead(paths, 2);
        for (int i = 0; i < taken; ++i)
            readAhead.Next();
    } // the destructor returns: nothing waits for the scan any more
}

} // namespace
} // namespace kolbrant
