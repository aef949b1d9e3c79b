#include "engine/best/best_corrector.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/best/candidate_index.h"
#include "engine/best/error_model.h"
#include "engine/orthex_checker.h"
#include "platform/codepage.h"
#include "platform/text.h"

namespace qm::best {

namespace {

// The most a convincing candidate may cost, by the typo's length.
double maxCost(std::size_t length, double perLetter) {
  if (length <= 2) return 0.7;
  return std::min(3.0, perLetter * static_cast<double>(length));
}

bool hasCapital(std::u16string_view word) {
  return std::any_of(word.begin(), word.end(), [](char16_t c) { return text::toLower(c) != c; });
}

}  // namespace

BestCorrector::BestCorrector(engine::OrthexChecker& engine, const RankWeights& weights) : weights_(weights) {
  // Each dictionary's index is taken of the snapshot the engine's word check
  // reads, so a request's candidates and its check see one build of it.
  for (std::size_t position = 0; position < engine.arrDictionaryList.size(); ++position) {
    const std::u16string& id = engine.arrDictionaryList[position];
    if (auto snapshot = engine.snapshotAt(static_cast<int>(position))) {
      if (auto index = CandidateIndex::forVersion(id, versionOf(id, std::move(snapshot)))) {
        sources_.push_back({std::move(index)});
      }
    }
  }
  const engine::OrthexChecker& reader = engine;
  for (const auto* list : {&reader.UnSafeWords(), &reader.arrFileUnSafeWords}) {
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
  const double limit = maxCost(typo.size(), weights_.maxCostPerLetter);
  const bool typedSmall = !hasCapital(word);
  const int typoDeletes = typo.size() <= 3 ? 1 : 2;
  const std::u16string key = engine::OrthexChecker::PhoneticKey(word);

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
      if (cost > limit || banned(lw)) continue;
      const std::u16string_view stored = index.word(id);
      double score = weights_.costWeight * cost + prior(index, id);
      if (typedSmall && hasCapital(stored)) score += weights_.properNoun;
      const auto [at, fresh] = placed.try_emplace(lw, out.size());
      if (fresh) {
        out.push_back({std::u16string(stored), cost, score});
      } else if (score < out[at->second].score) {
        out[at->second] = {std::u16string(stored), cost, score};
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

  std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
    if (a.score != b.score) return a.score < b.score;
    return a.word < b.word;
  });
  if (out.size() > max) out.resize(max);
  return out;
}

std::vector<std::u16string> BestCorrector::suggest(std::u16string_view word, std::size_t max) const {
  std::vector<std::u16string> out;
  for (auto& c : candidates(word, max)) out.push_back(inTypedCase(c.word, word));
  return out;
}

}  // namespace qm::best
