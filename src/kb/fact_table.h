// One ordered table of facts. Facts are values: they are added as copies and
// never changed in place. The walk contract that the consultation relies on:
//
// - A walk delivers the facts front to end, in table order, from the moment it
//   is begun (not when it is made).
// - The consumer may remove the delivered fact or any other during a walk: a
//   removed fact is never delivered afterwards.
// - Facts added at the front during a walk are not delivered by it.
// - A fact added at the end during a walk is reached only if the table had a
//   fact after the delivered one when that one was delivered. After the table
//   is emptied during a walk, the walk goes on with the facts added at the end
//   since, under the same rule.
// - The delivered fact stays readable whatever the consumer removes or clears,
//   as long as the walk (or its iterator) exists; neither may be used after
//   its table is destroyed. A fact in the table never moves in memory.
//
// A table made with a key function also keeps, for every key, the positions
// of that key's facts in table order, so that a keyed walk costs in
// proportion to the facts of its key rather than to the table. That index is
// made at the first question by key and kept from then on.
//
// The facts sit in a deque, slot i at position base + i. A removed fact is
// released at once and leaves a marked slot, and the marked slots at either
// end go at once too; as positions are then taken again, each slot also has
// an order, unique in the table and ascending front to end. A walk keeps a
// copy of the fact it delivered and its order, and goes on from the first
// fact ordered after it: the table knows nothing of its walks.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory_resource>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kb/fetch_ahead.h"
#include "kb/in_parts.h"

namespace voq {

template <class Fact>
class FactTable {
 public:
  using value_type = Fact;
  using Match = std::function<bool(const Fact&)>;
  // Writes the index key of a fact into key (replacing what it held).
  using KeyOf = void (*)(const Fact& fact, std::string& key);

 private:
  // A slot's order, doubled, plus one once its fact is removed; no wider than
  // the fact's alignment leaves room for, so that it costs what a flag would.
  using Tag = std::conditional_t<(alignof(Fact) < alignof(long long)), std::int32_t, long long>;
  struct Slot {
    Slot(Fact&& value, long long order) : fact(std::move(value)), tag(static_cast<Tag>(order * 2)) {
      if (tag != order * 2)
        throw std::length_error("too many facts added since the table was empty");
    }
    long long order() const { return tag >> 1; }
    bool removed() const { return (tag & 1) != 0; }
    Fact fact;
    Tag tag;
  };
  // The positions of one key's facts in the table, ascending. The entries
  // before head are spare room, so that the front is taken off and put back
  // at no cost.
  class Positions {
   public:
    auto begin() const { return at_.begin() + static_cast<std::ptrdiff_t>(head_); }
    auto end() const { return at_.end(); }
    bool empty() const { return head_ == at_.size(); }
    void push_back(long long position) { at_.push_back(position); }
    void push_front(long long position) {
      if (head_ == 0) {
        const std::size_t room = std::max<std::size_t>(at_.size(), 1);
        at_.insert(at_.begin(), room, 0);
        head_ = room;
      }
      at_[--head_] = position;
    }
    void erase(long long position) {
      const auto found = std::lower_bound(begin(), end(), position);
      if (found == begin())
        ++head_;
      else
        at_.erase(found);
    }

   private:
    std::vector<long long> at_;
    std::size_t head_ = 0;
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
      return std::hash<std::string_view>{}(key);
    }
  };
  // What one walk goes through: the whole table, or the facts of one key.
  struct Route {
    const FactTable* table = nullptr;
    Match match;
    bool keyed = false;
    std::string key;
  };

 public:
  // Walks the table front to end, delivering the facts that match.
  class Walk {
   public:
    class iterator {
     public:
      using value_type = Fact;
      using difference_type = std::ptrdiff_t;
      iterator() = default;
      explicit iterator(Route route) : route_(std::move(route)), filling_(route_.table->filling_) {
        land(next_from(route_.table->base_));
      }
      const Fact& operator*() const { return *fact_; }
      const Fact* operator->() const { return &*fact_; }
      iterator& operator++() {
        if (fact_ && had_successor_)
          land(next_from(resume_position()));
        else
          fact_.reset();
        return *this;
      }
      void operator++(int) { ++*this; }
      bool operator==(const iterator& other) const {
        if (!fact_ || !other.fact_) return !fact_ && !other.fact_;
        return route_.table == other.route_.table && order_ == other.order_;
      }

     private:
      friend class FactTable;

      // Where the walk goes on: after the delivered fact, or where it would
      // be when it is gone; after the table was emptied, at the first fact
      // added at the end since.
      long long resume_position() {
        const FactTable& table = *route_.table;
        if (filling_ != table.filling_) {
          filling_ = table.filling_;
          return table.position_of_order(0);
        }
        if (table.holds(position_, order_)) return position_ + 1;
        return table.position_of_order(order_ + 1);
      }
      // The first live position of the walk from the given one on, or the
      // table's end.
      long long next_from(long long position) const {
        const FactTable& table = *route_.table;
        if (!route_.keyed) return table.live_from(position);
        const Positions* positions = table.positions_of(route_.key);
        if (!positions) return table.end();
        const auto next = std::lower_bound(positions->begin(), positions->end(), position);
        return next == positions->end() ? table.end() : *next;
      }
      // Settles on the first matching fact from a live position on, and
      // notes whether the table had a fact after it at this moment. The
      // match sees the copy, so whatever it does the fact stays.
      void land(long long position) {
        const FactTable& table = *route_.table;
        for (; position < table.end(); position = next_from(position + 1)) {
          order_ = table.slot(position).order();
          fact_ = table.slot(position).fact;
          if (!route_.match || route_.match(*fact_)) {
            position_ = position;
            had_successor_ = position < table.last_live_;
            return;
          }
        }
        fact_.reset();
      }

      Route route_;
      std::optional<Fact> fact_;  // the delivered fact; empty at the end
      long long position_ = 0;
      long long order_ = 0;
      unsigned long long filling_ = 0;
      bool had_successor_ = false;
    };

    explicit Walk(Route route) : route_(std::move(route)) {}
    iterator begin() const { return iterator(route_); }
    iterator end() const { return iterator(); }
    // The first delivered fact, or empty when none matches.
    std::optional<Fact> first() const {
      auto it = begin();
      if (it == end()) return std::nullopt;
      return *it;
    }
    bool any() const { return begin() != end(); }

   private:
    Route route_;
  };

  // A table without a key index.
  FactTable() = default;
  // A table that indexes its facts by the key the function gives.
  explicit FactTable(KeyOf key_of) : key_of_(key_of) {}
  FactTable(const FactTable&) = delete;
  FactTable& operator=(const FactTable&) = delete;

  void add_front(Fact fact) {
    Positions* positions = indexed_ ? positions_of_fact(fact) : nullptr;
    slots_.emplace_front(std::move(fact), --front_order_);
    if (live_++ == 0) last_live_ = base_ - 1;
    first_live_ = --base_;
    if (positions) positions->push_front(base_);
  }
  void add_end(Fact fact) {
    Positions* positions = indexed_ ? positions_of_fact(fact) : nullptr;
    const long long position = end();
    slots_.emplace_back(std::move(fact), end_order_++);
    if (live_++ == 0) first_live_ = position;
    last_live_ = position;
    if (positions) positions->push_back(position);
  }

  void remove_all() {
    slots_.clear();
    keys_.clear();
    indexed_ = false;
    live_ = 0;
    emptied();
  }

  // Removes the first fact that matches and delivers it; empty when none does.
  std::optional<Fact> remove_first_match(const Match& match) {
    typename Walk::iterator found(Route{this, match, false, {}});
    // None matches, or the match removed the fact or emptied the table.
    if (!found.fact_ || found.filling_ != filling_ || !holds(found.position_, found.order_) ||
        slot(found.position_).removed())
      return std::nullopt;
    remove(found.position_);
    return std::move(found.fact_);
  }
  // Removes the first fact equal to the given one; an indexed table looks
  // only at the facts of its key.
  std::optional<Fact> remove_first_equal(const Fact& fact) {
    if (!key_of_) return remove_first_match([&fact](const Fact& stored) { return stored == fact; });
    std::string key;
    key_of_(fact, key);
    const Positions* positions = positions_of(key);
    if (!positions) return std::nullopt;
    for (const long long position : *positions) {
      if (!(slot(position).fact == fact)) continue;
      remove(position);
      return fact;
    }
    return std::nullopt;
  }

  Walk each(Match match = nullptr) const { return Walk({this, std::move(match), false, {}}); }
  // The facts whose key is the given one (a table made with a key function),
  // front to end; match, when given, filters them further.
  Walk each_with_key(std::string key, Match match = nullptr) const {
    return Walk({this, std::move(match), true, std::move(key)});
  }
  // Calls visit with every fact front to end where it sits in the table,
  // which it does not leave until it is removed. visit changes no table.
  template <class Visit>
  void each_in_place(Visit&& visit) const {
    each_in_place(std::forward<Visit>(visit), [](const Fact&) {});
  }
  // The same, with fetch called first on the fact some places further on,
  // whose slot is in the cache by then, so that it can ask the processor for
  // what the visit of that fact will read. That fact may be one removed.
  // The walk goes by iterator, which steps at less cost than a position
  // finds its slot: nothing changes the table meanwhile.
  template <class Visit, class Fetch>
  void each_in_place(Visit&& visit, Fetch&& fetch) const {
    each_in_place_between(
        0, places(), [&visit](const Fact& fact, std::size_t) { visit(fact); },
        std::forward<Fetch>(fetch));
  }
  // The places of the facts for the walk below: every fact has one of
  // [0, places()), ascending front to end, and places of removed facts lie
  // between. They hold while nothing changes the table.
  std::size_t places() const {
    return live_ == 0 ? 0 : static_cast<std::size_t>(last_live_ - first_live_ + 1);
  }
  // The fact at the place, or null at a removed fact's place.
  const Fact* at_place(std::size_t place) const {
    const Slot& slot = slots_[static_cast<std::size_t>(first_live_ - base_) + place];
    return slot.removed() ? nullptr : &slot.fact;
  }
  // The same walk over the facts whose places are in [first, last), with
  // visit given each fact and its place, so that parts of a table can be
  // walked side by side.
  template <class Visit, class Fetch>
  void each_in_place_between(std::size_t first, std::size_t last, Visit&& visit,
                             Fetch&& fetch) const {
    constexpr std::ptrdiff_t ahead = 16;      // slots fetched ahead of the one visited
    constexpr std::ptrdiff_t fact_ahead = 8;  // the fact given to fetch
    if (first >= last) return;
    const auto front = slots_.begin() + (first_live_ - base_);
    const auto begin = front + static_cast<std::ptrdiff_t>(first);
    const auto end = front + static_cast<std::ptrdiff_t>(last);
    const std::ptrdiff_t slots = end - begin;
    auto slot_ahead = begin + std::min(ahead, slots);
    auto fact_at = begin + std::min(fact_ahead, slots);
    std::size_t place = first;
    for (auto at = begin; at != end; ++at, ++place) {
      if (slot_ahead != end) fetch_ahead(&*slot_ahead++);
      if (fact_at != end) fetch((fact_at++)->fact);
      if (!at->removed()) visit(at->fact, place);
    }
  }
  // The same walk over the part of the places when they are split into
  // parts of almost equal size (kb/in_parts.h).
  template <class Visit, class Fetch>
  void each_in_place_of_part(std::size_t part, std::size_t parts, Visit&& visit,
                             Fetch&& fetch) const {
    each_in_place_between(part_start(places(), parts, part), part_start(places(), parts, part + 1),
                          std::forward<Visit>(visit), std::forward<Fetch>(fetch));
  }
  // Whether a fact with the key is in the table, at the cost of one lookup.
  bool has_key(std::string_view key) const { return positions_of(key) != nullptr; }

  bool empty() const { return live_ == 0; }
  std::size_t size() const { return live_; }

 private:
  long long end() const { return base_ + static_cast<long long>(slots_.size()); }
  const Slot& slot(long long position) const { return slots_[position - base_]; }
  Slot& slot(long long position) { return slots_[position - base_]; }
  // Whether the slot of the order is still at the position.
  bool holds(long long position, long long order) const {
    return position >= base_ && position < end() && slot(position).order() == order;
  }
  // The position of the first slot of the order or a later one, or end().
  long long position_of_order(long long order) const {
    const auto found = std::partition_point(
        slots_.begin(), slots_.end(), [order](const Slot& slot) { return slot.order() < order; });
    return base_ + (found - slots_.begin());
  }

  // The first live position from the given one on, or end().
  long long live_from(long long position) const {
    if (live_ == 0) return end();
    position = std::max(position, first_live_);
    while (position <= last_live_ && slot(position).removed()) ++position;
    return position <= last_live_ ? position : end();
  }
  long long live_before(long long position) const {
    while (position > first_live_ && slot(position - 1).removed()) --position;
    return position - 1;
  }

  // Makes the key index if it is not there yet.
  void index() const {
    if (indexed_ || !key_of_) return;
    indexed_ = true;
    for (long long position = live_from(first_live_); position < end();
         position = live_from(position + 1))
      positions_of_fact(slot(position).fact)->push_back(position);
  }
  const Positions* positions_of(std::string_view key) const {
    index();
    const auto found = keys_.find(key);
    return found == keys_.end() || found->second.empty() ? nullptr : &found->second;
  }
  Positions* positions_of_fact(const Fact& fact) const {
    key_of_(fact, scratch_key_);
    const auto found = keys_.find(std::string_view(scratch_key_));
    if (found != keys_.end()) return &found->second;
    return &keys_.try_emplace(scratch_key_).first->second;
  }

  // Lets go of the fact at once, and of every marked slot at either end.
  void remove(long long position) {
    Slot& removed = slot(position);
    if (indexed_) {
      key_of_(removed.fact, scratch_key_);
      const auto found = keys_.find(std::string_view(scratch_key_));
      found->second.erase(position);
      if (found->second.empty()) keys_.erase(found);
    }
    removed.tag |= 1;
    removed.fact = Fact();
    if (--live_ == 0) emptied();
    if (live_ > 0 && position == first_live_) first_live_ = live_from(position + 1);
    if (live_ > 0 && position == last_live_) last_live_ = live_before(position);
    while (!slots_.empty() && slots_.front().removed()) {
      slots_.pop_front();
      ++base_;
    }
    while (!slots_.empty() && slots_.back().removed()) slots_.pop_back();
  }

  // A new filling, whose orders start again.
  void emptied() {
    ++filling_;
    front_order_ = end_order_ = 0;
  }

  // First, so that it goes last. The slots are taken from it in blocks, so
  // that the table's memory is not spread among the facts' own.
  std::pmr::unsynchronized_pool_resource pool_;
  std::pmr::deque<Slot> slots_{&pool_};
  long long base_ = 0;
  // The orders of the slots are in [front_order_, end_order_): the facts
  // added at the end since the table was last empty are of order 0 on.
  long long front_order_ = 0;
  long long end_order_ = 0;
  std::size_t live_ = 0;
  long long first_live_ = 0;  // both meaningful while live_ > 0
  long long last_live_ = 0;
  unsigned long long filling_ = 0;  // counts the times the table was emptied
  KeyOf key_of_ = nullptr;
  mutable bool indexed_ = false;
  mutable std::unordered_map<std::string, Positions, KeyHash, std::equal_to<>> keys_;
  mutable std::string scratch_key_;
};

}  // namespace voq
