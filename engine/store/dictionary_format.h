// The text of a dictionary, as files hold it and the loaders parse it: its
// words section, kSectionSeparator, its phonetic section and, in language
// files only, kSectionSeparator again and the ranked text. Inside a section,
// buckets are joined by kBucketSeparator and words (or entries) by kLineEnd.
#pragma once

#include <string_view>

namespace qm::engine::format {

inline constexpr std::u16string_view kLineEnd = u"\r\n";
inline constexpr std::u16string_view kSectionSeparator = u"\r\n==========================================\r\n";
inline constexpr std::u16string_view kBucketSeparator = u"\r\n+++++++++\r\n";
// The bucket separator as a line of its own, between two line ends.
inline constexpr std::u16string_view kBucketLine =
    kBucketSeparator.substr(kLineEnd.size(), kBucketSeparator.size() - 2 * kLineEnd.size());
// What a section is split at into buckets: the separator less its last line
// end, which then starts the next bucket's first line.
inline constexpr std::u16string_view kBucketSplit = kBucketSeparator.substr(0, kBucketSeparator.size() - kLineEnd.size());

}  // namespace qm::engine::format
