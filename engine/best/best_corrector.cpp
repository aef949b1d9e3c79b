#include "engine/best/best_corrector.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/best/candidate_index.h"
#include "engine/best/error_model.h"
#include "engine/phonetic/phonetic_key.h"
#include "platform/codepage.h"
#include "platform/text.h"

namespace qm::best {

namespace {

// The most a convincing candidate may cost, by the typo's length.
double maxCost(std::size_t length, double perLetter) {
  if (length <= 2) return 0.7;
  return std::min(3.0, perLetter * static_cast<double>(length));
}

// The same with the allowance of short words: any one slip.
double maxCost(std::size_t length, const RankWeights& w) {
  const double byLength = maxCost(length, w.maxCostPerLetter);
  return length > 2 && length <= BestCorrector::kShortWord ? std::max(byLength, w.shortWordCost) : byLength;
}

// Whether `a` becomes `b` by at most one substitution, insertion, deletion
// or swap of neighbours.
bool withinOneEdit(std::u16string_view a, std::u16string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (i == a.size()) return true;
  if (a.size() == b.size()) {
    if (a.substr(i + 1) == b.substr(i + 1)) return true;
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.substr(i + 2) == b.substr(i + 2);
  }
  return a.substr(i) == b.substr(i + 1);
}

// Whether `typed` is `word` with two neighbouring letters swapped, or with
// one of its letters doubled or a double typed once: the slips a name or an
// acronym is never mistaken for.
bool cheapSlip(std::u16string_view typed, std::u16string_view word) {
  if (typed.size() == word.size()) {
    std::size_t i = 0;
    while (i < typed.size() && typed[i] == word[i]) ++i;
    return i + 1 < typed.size() && typed[i] == word[i + 1] && typed[i + 1] == word[i] &&
           typed.substr(i + 2) == word.substr(i + 2);
  }
  const std::u16string_view longer = typed.size() > word.size() ? typed : word;
  const std::u16string_view shorter = typed.size() > word.size() ? word : typed;
  if (longer.size() != shorter.size() + 1) return false;
  std::size_t i = 0;
  while (i < shorter.size() && longer[i] == shorter[i]) ++i;
  const bool doubled = (i > 0 && longer[i] == longer[i - 1]) || (i + 1 < longer.size() && longer[i] == longer[i + 1]);
  return doubled && longer.substr(i + 1) == shorter.substr(i);
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool isJoiner(std::u16string_view token) { return token == u"-" || token == u"." || token == u"/"; }

bool isWordToken(std::u16string_view token) {
  return std::any_of(token.begin(), token.end(), [](char16_t c) { return text::isLetter(c) || isDigit(c); });
}

bool hasCapital(std::u16string_view word) {
  return std::any_of(word.begin(), word.end(), [](char16_t c) { return text::toLower(c) != c; });
}

}  // namespace

BestCorrector::BestCorrector(const CorrectorInput& input, const RankWeights& weights) : weights_(weights) {
  for (const auto& dictionary : input.dictionaries) {
    if (!dictionary.snapshot) continue;
    if (auto index = CandidateIndex::forVersion(dictionary.id, versionOf(dictionary.id, dictionary.snapshot))) {
      sources_.push_back({std::move(index)});
    }
  }
  for (const auto* list : input.bannedLists) {
    for (const auto& w : *list) banned_.insert(text::toLower(text::trim(w)));
  }
}

BestCorrector::~BestCorrector() = default;

bool BestCorrector::storable(std::u16string_view word) {
  return std::all_of(word.begin(), word.end(), [](char16_t c) { return codepage::representable(c); });
}

std::u16string BestCorrector::inTypedCase(std::u16string_view candidate, std::u16string_view typed) {
  std::size_t letters = 0, capitals = 0;
  for (char16_t c : typed) {
    if (!text::isLetter(c)) continue;
    ++letters;
    if (text::toLower(c) != c) ++capitals;
  }
  if (letters >= 2 && capitals == letters) return text::toUpper(candidate);
  std::u16string out(candidate);
  if (!typed.empty() && !out.empty() && text::toLower(typed[0]) != typed[0]) out[0] = text::toUpper(out[0]);
  return out;
}

double BestCorrector::prior(const CandidateIndex& index, std::uint32_t id) const {
  const std::uint32_t r = index.rank(id);
  if (r != 0) return std::log(static_cast<double>(r) + weights_.rankOffset);
  return std::log(index.hasRanks() ? weights_.unrankedRank : weights_.customRank);
}

bool BestCorrector::banned(std::u16string_view lowerWord) const { return banned_.contains(lowerWord); }

bool BestCorrector::known(std::u16string_view lowerWord, std::u16string* stored, double* wordPrior) const {
  bool found = false;
  for (const auto& source : sources_) {
    std::uint32_t id = 0;
    if (!source.index->contains(lowerWord, &id)) continue;
    const double p = prior(*source.index, id);
    if (!found || p < *wordPrior) {
      *wordPrior = p;
      *stored = source.index->word(id);
      found = true;
    }
  }
  return found && !banned(lowerWord);
}

std::vector<Candidate> BestCorrector::candidates(std::u16string_view word, std::size_t max) const {
  std::vector<Candidate> out;
  if (word.empty() || word.size() > kMaxLength || !storable(word) || sources_.empty()) return out;
  const std::u16string typo = text::toLower(word);
  const double limit = maxCost(typo.size(), weights_);
  const double lengthLimit = maxCost(typo.size(), weights_.maxCostPerLetter);
  const bool typedSmall = !hasCapital(word);
  const int typoDeletes = typo.size() <= 3 ? 1 : 2;
  const bool shortTypo = typo.size() <= kShortWord;
  const std::u16string key = engine::phonetic::key(word);

  std::vector<std::uint32_t> ids;
  std::vector<std::uint32_t> sounds;
  // Where each word (in small letters) sits in `out`: one candidate per word,
  // whichever dictionary or spelling scores it best.
  std::unordered_map<std::u16string_view, std::size_t> placed;
  for (const auto& source : sources_) {
    const CandidateIndex& index = *source.index;
    ids.clear();
    sounds.clear();
    index.nearWords(typo, typoDeletes, ids);
    index.soundAlikes(key, sounds);
    std::sort(sounds.begin(), sounds.end());
    ids.insert(ids.end(), sounds.begin(), sounds.end());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (std::uint32_t id : ids) {
      const std::u16string_view lw = index.lower(id);
      if (lw == typo) continue;
      const std::size_t gap = lw.size() > typo.size() ? lw.size() - typo.size() : typo.size() - lw.size();
      if (gap > 4) continue;
      // A typo that is the start of a longer word is more likely a short form
      // of it ("config", "admin") than a misspelling.
      if (lw.size() >= typo.size() + 2 && lw.substr(0, typo.size()) == typo) continue;
      double cost = typoCost(typo, lw, weights_.edits, limit + weights_.soundAlikeBonus);
      if (std::binary_search(sounds.begin(), sounds.end(), id)) {
        cost = std::max(0.0, cost - weights_.soundAlikeBonus);
      }
      if (!withinOneEdit(typo, lw)) cost += shortTypo ? weights_.shortSecondEdit : weights_.secondEdit;
      if (cost > limit || banned(lw)) continue;
      // Past the allowance of its length, a short typo is one costly slip
      // from a frequent word, never from a rare one.
      const std::uint32_t r = index.rank(id);
      if (cost > lengthLimit && (r == 0 || r > weights_.shortWordRank)) continue;
      const std::u16string_view stored = index.word(id);
      double score = weights_.costWeight * cost + prior(index, id);
      if (typedSmall && hasCapital(stored)) score += weights_.properNoun;
      const auto [at, fresh] = placed.try_emplace(lw, out.size());
      if (fresh) {
        out.push_back({std::u16string(stored), cost, score, r});
      } else if (score < out[at->second].score) {
        out[at->second] = {std::u16string(stored), cost, score, r};
      }
    }
  }

  // Words run together: every cut into two known words, each of two letters
  // or more ("a" and "i" excepted, as single letters are otherwise noise).
  if (typo.size() >= 4 && weights_.cut <= limit) {
    for (std::size_t i = 1; i + 1 < typo.size(); ++i) {
      const std::u16string_view left = std::u16string_view(typo).substr(0, i);
      const std::u16string_view right = std::u16string_view(typo).substr(i);
      if (left.size() == 1 && left != u"a" && left != u"i") continue;
      if (right.size() == 1 && right != u"a" && right != u"i") continue;
      std::u16string l, r;
      double pl = 0, pr = 0;
      if (!known(left, &l, &pl) || !known(right, &r, &pr)) continue;
      double score = weights_.costWeight * weights_.cut + pl + pr;
      if (typedSmall) score += weights_.properNoun * (hasCapital(l) + hasCapital(r));
      out.push_back({l + u" " + r, weights_.cut, score});
    }
  }

  // A typo that starts a frequent longer word is more likely a short form
  // of it ("config", "repo") than a misspelling, unless a frequent word is
  // one slip away that is longer ("tabl") or only a doubled letter apart
  // ("controll").
  if (typo.size() >= weights_.shortFormLength && std::none_of(out.begin(), out.end(), [&](const Candidate& c) {
        if (c.rank == 0 || c.rank > weights_.shortFormRank) return false;
        const std::u16string lw = text::toLower(c.word);
        return (lw.size() > typo.size() && withinOneEdit(typo, lw)) || cheapSlip(typo, lw);
      })) {
    for (const auto& source : sources_) {
      const std::uint32_t r = source.index->bestRankedExtension(typo, weights_.shortFormExtra);
      if (r != 0 && r <= weights_.shortFormRank) return {};
    }
  }

  std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
    if (a.score != b.score) return a.score < b.score;
    return a.word < b.word;
  });
  if (out.size() > max) out.resize(max);
  return out;
}

std::vector<std::u16string> BestCorrector::suggest(std::u16string_view word, std::size_t max, bool guarded) const {
  std::vector<std::u16string> out;
  std::vector<Candidate> found = candidates(word, max);
  // A protected shape gives way only to a correction that is overwhelmingly
  // likely: a slip as cheap as a swap, to one of the most frequent words.
  if ((guarded || protectedShape(word)) && !found.empty() &&
      (word.size() < 3 || !cheapSlip(text::toLower(word), text::toLower(found.front().word)) ||
       found.front().score > weights_.protectedScore)) {
    found.clear();
  }
  for (auto& c : found) out.push_back(inTypedCase(c.word, word));
  return out;
}

bool BestCorrector::knownInAnyCase(std::u16string_view word) const {
  if (word.empty() || word.size() > kMaxLength) return false;
  const std::u16string lowerWord = text::toLower(word);
  if (banned(lowerWord)) return false;
  return std::any_of(sources_.begin(), sources_.end(),
                     [&](const Source& source) { return source.index->contains(lowerWord); });
}

bool BestCorrector::protectedShape(std::u16string_view word) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char16_t c = word[i];
    if (!text::isLetter(c)) {
      if (c != u'\'' && c != u'-' && c != u'\u2019') return true;
    } else if (i > 0 && text::toLower(c) != c) {
      return true;
    }
  }
  return false;
}

std::vector<bool> BestCorrector::guardedTokens(const std::vector<std::u16string>& tokens) {
  std::vector<bool> guarded(tokens.size(), false);
  bool first = true;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::u16string& t = tokens[i];
    if (!isWordToken(t)) continue;
    guarded[i] = protectedShape(t) || (!first && text::isLetter(t[0]) && text::toLower(t[0]) != t[0]);
    first = false;
  }
  return guarded;
}

std::vector<bool> BestCorrector::keptTokens(const std::vector<std::u16string>& tokens) const {
  const std::size_t n = tokens.size();
  std::vector<bool> kept(n, false);
  // Runs of words joined by "-", "." or "/" that hold a digit.
  for (std::size_t start = 0; start < n;) {
    if (!isWordToken(tokens[start])) {
      ++start;
      continue;
    }
    std::size_t end = start + 1;
    while (end + 1 < n && isJoiner(tokens[end]) && isWordToken(tokens[end + 1])) end += 2;
    const bool digit = std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(start),
                                   tokens.begin() + static_cast<std::ptrdiff_t>(end),
                                   [](const std::u16string& t) { return std::any_of(t.begin(), t.end(), isDigit); });
    if (digit && end - start > 1)
      std::fill(kept.begin() + static_cast<std::ptrdiff_t>(start), kept.begin() + static_cast<std::ptrdiff_t>(end),
                true);
    start = end;
  }
  // Entries of several tokens, matched as written from a word token on; the
  // longest match wins. Each start tries a bounded number of spans, each one
  // hash lookup per dictionary.
  std::u16string span;
  for (std::size_t start = 0; start < n; ++start) {
    if (!isWordToken(tokens[start])) continue;
    span = text::toLower(tokens[start]);
    std::size_t matchEnd = 0;
    for (std::size_t end = start + 1; end < n && end - start < kMaxPhraseTokens; ++end) {
      span += text::toLower(tokens[end]);
      if (span.size() > kMaxLength) break;
      if (!isWordToken(tokens[end])) continue;
      if (knownInAnyCase(span)) matchEnd = end + 1;
    }
    if (matchEnd != 0) {
      std::fill(kept.begin() + static_cast<std::ptrdiff_t>(start), kept.begin() + static_cast<std::ptrdiff_t>(matchEnd),
                true);
      start = matchEnd - 1;
    }
  }
  return kept;
}

}  // namespace qm::best
