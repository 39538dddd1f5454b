// make-corpus FOLDER COUNT SIZE: writes COUNT files of about SIZE bytes of
// C-like source text with CR LF line ends into FOLDER, the same bytes on every
// run. About 8% of the bytes are round and square brackets and about 1% curly
// braces; a bracket is dropped or doubled now and then, so that a scan finds
// roughly one missing bracket per 2-4 KB.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Xorshift generator: each Next shifts and XORs the state by 13, 7 and 17 bits, so the same seed
// always gives the same sequence.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // The remainder of Next by n gives a value from 0 to n - 1, so n must be positive.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    // The percent is scaled to per mille: Chance(30) is true when Below(1000) is under 300.
    bool Chance(int percent) { return Below(1000) < percent * 10; }
    bool ChancePerMille(int perMille) { return Below(1000) < perMille; }

private:
    std::uint64_t state_;
};

const char* const kNames[] = {"count", "index", "buffer", "value",  "node",   "left",  "right",
                              "total", "item",  "offset", "length", "result", "state", "flags"};

// Appends whole functions to text_ until it reaches the size asked for, so the result usually runs
// past that size by part of one function.
class TSourceWriter {
public:
    explicit TSourceWriter(TRandom& random) : random_(random) {}

    std::string File(std::size_t size) {
        // text_ is reused between calls, so each File starts from an empty string.
        text_.clear();
        while (text_.size() < size)
            Function();
        return text_;
    }

private:
    void Name() {
        text_ += kNames[random_.Below(sizeof kNames / sizeof *kNames)];
        // In 30% of cases a number from 0 to 99 follows the name, as in "index42".
        if (random_.Chance(30)) text_ += std::to_string(random_.Below(100));
    }

    // A closing bracket, now and then dropped or doubled.
    void Close(char bracket) {
        // About 4 in 1000 closing brackets are dropped and about 3 in 1000 are doubled. Curly
        // braces are written directly and never pass through here.
        if (random_.ChancePerMille(4)) return;
        text_ += bracket;
        if (random_.ChancePerMille(3)) text_ += bracket;
    }

    void Term(int depth) {
        // Past depth 2 only a bare name is written, which ends the recursion. Below that, kinds 0
        // and 4 both give a bare name, so two of five terms have no bracket.
        int kind = depth > 2 ? 0 : random_.Below(5);
        Name();
        if (kind == 1) {
            text_ += '[';
            Expression(depth + 1);
            Close(']');
        } else if (kind == 2) {
            text_ += '(';
            Expression(depth + 1);
            text_ += ", ";
            Term(depth + 1);
            Close(')');
        } else if (kind == 3) {
            text_ += " * (";
            Expression(depth + 1);
            Close(')');
        }
    }

    void Expression(int depth) {
        Term(depth);
        if (random_.Chance(50)) {
            text_ += random_.Chance(50) ? " + " : " - ";
            Term(depth);
        }
    }

    void Indent(int level) { text_.append(static_cast<std::size_t>(level) * 4, ' '); }

    void Statement(int level) {
        Indent(level);
        Name();
        text_ += " = ";
        Expression(0);
        text_ += ";\r\n";
    }

    // A block holds 1 to 4 items. Each is an "if" with a nested block in 35% of cases while the
    // level is under 3, and otherwise an assignment.
    void Block(int level) {
        int statements = 1 + random_.Below(4);
        for (int i = 0; i < statements; ++i) {
            if (level < 3 && random_.Chance(35)) {
                Indent(level);
                text_ += "if (";
                Expression(1);
                text_ += ") {\r\n";
                Block(level + 1);
                Indent(level);
                text_ += "}\r\n";
            } else {
                Statement(level);
            }
        }
    }

    void Function() {
        text_ += "static int ";
        Name();
        text_ += "(int ";
        Name();
        text_ += ") {\r\n";
        Block(1);
        text_ += "}\r\n\r\n";
    }

    TRandom& random_;
    std::string text_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: make-corpus FOLDER COUNT SIZE\n", stderr);
        return 2;
    }
    std::string folder = argv[1];
    long count = std::atol(argv[2]);
    long long size = std::atoll(argv[3]);
    // The fixed seed makes every run write the same bytes.
    TRandom random(12345);
    TSourceWriter writer(random);
    // A COUNT that is zero, negative or not a number writes no files.
    for (long i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/src%06ld.c", i);
        std::FILE* file = std::fopen((folder + name).c_str(), "wb");
        if (!file) {
            std::perror(name);
            return 1;
        }
        // Large files are written in pieces of about 1 MiB.
        for (long long written = 0; written < size;) {
            // For example, SIZE 3000000 gives pieces of 1048576, 1048576 and 902848 bytes.
            long long piece = std::min<long long>(size - written, 1 << 20);
            std::string text = writer.File(static_cast<std::size_t>(piece));
            // Each piece is cut to its exact length, so a piece can end partway through a
            // function.
            text.resize(static_cast<std::size_t>(piece));
            if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
                std::perror(name);
                return 1;
            }
            written += piece;
        }
        if (std::fclose(file) != 0) {
            std::perror(name);
            return 1;
        }
    }
    return 0;
}
