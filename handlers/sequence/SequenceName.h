// The sequence naming rule: a numbered image file (FRAME007.BMP) names the sequence of files that
// differ from it only in the number (FRAME005.BMP, FRAME006.BMP, ...); a file without a number is
// a sequence of one. Names are never used as formats: each frame's name is built from its parts.
#pragma once

#include <string>
#include <vector>

#include "platform/avifile/avifile.h"

// Longest run of digits a name may end in: frame numbers stay within 32 bits.
#define SEQUENCE_MAX_DIGITS 9

struct SequenceName {
  std::string name;       // the whole name given
  std::string prefix;     // path and base name, without the number
  std::string extension;  // from the last '.' of the file name, with the dot
  int digits = 0;         // how many digits the number has (0: the one file `name`)
};

// Cuts the extension off `stem` (everything from the last '.' of the file name, after the last
// '/') and returns it; "" when the file name has no '.'.
std::string SplitExtension(std::string& stem);
// Cuts the decimal digits off the end of `stem`, stopping at the start of the file name, and
// returns how many there were.
int StripTrailingDigits(std::string& stem);
// Applies the rule to a full file name: AVIERR_ERROR without an extension, with nothing before the
// extension, or with more than SEQUENCE_MAX_DIGITS digits.
HRESULT BuildNamePattern(const std::string& fileName, SequenceName& out);

// The file of frame number n: the prefix, n with at least `digits` digits (leading zeros; wider
// numbers in full), the extension. With no digits, the name itself.
std::string FrameFileName(const SequenceName& seq, LONG number);

// Finds the files of the sequence in its folder: names (compared without case) that are the
// prefix, `digits` digits (or, past the largest number of that width, the number in full) and the
// extension; directories are skipped. The sequence is the unbroken run of numbers from the lowest:
// `first` gets the lowest number, `files` the file of each number of the run in order. Returns
// the run's length (0 when no file is found).
LONG ScanSequence(const SequenceName& seq, LONG& first, std::vector<std::string>& files);
