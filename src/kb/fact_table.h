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
//   as long as the walk (or its iterator) exists, even when it outlives the
//   table; a fact in the table never moves in memory.
//
// A table made with a key function also keeps, for every key, the positions
// of that key's facts in table order, so that a keyed walk costs in
// proportion to the facts of its key rather than to the table. That index is
// made at the first question by key and kept from then on.
//
// The facts sit in a deque at consecutive positions; a removed fact leaves a
// marked slot behind. A fact removed while no walk is open is released at
// once, together with the marked slots at either end of the deque; one removed
// during a walk stays at most until the table is emptied.
#pragma once
#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace voq {

template <class Fact>
class FactTable {
 public:
  using value_type = Fact;
  using Match = std::function<bool(const Fact&)>;
  // Writes the index key of a fact into key (replacing what it held).
  using KeyOf = void (*)(const Fact& fact, std::string& key);

 private:
  struct Slot {
    explicit Slot(Fact&& value) : fact(std::move(value)) {}
    Fact fact;
    bool removed = false;
  };
  // The positions of one key's facts in the table, ascending. The entries
  // before head are spare room, so that the front is taken off and put back
  // at no cost.
  class Positions {
   public:
    auto begin() const { return at_.begin() + static_cast<std::ptrdiff_t>(head_); }
    auto end() const { return at_.end(); }
    bool empty() const { return head_ == at_.size(); }
    long long front() const { return at_[head_]; }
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

  // The table proper, shared with the walks so that a walk stays valid even
  // when it outlives the table object.
  struct Core {
    explicit Core(KeyOf key_function) : key_of(key_function) {}

    // First, so that it goes last. The slots are taken from it in blocks, so
    // that the table's memory is not spread among the facts' own.
    std::pmr::unsynchronized_pool_resource pool;
    std::pmr::deque<Slot> slots{&pool};  // slots[i] is at position base + i
    long long base = 0;
    std::size_t live = 0;
    long long first_live = 0;  // both meaningful while live > 0
    long long last_live = 0;
    // Counts the emptyings; the facts of the present filling that were added
    // at the end are at filling_start or after.
    unsigned long long filling = 0;
    long long filling_start = 0;
    KeyOf key_of;
    mutable bool indexed = false;
    mutable std::unordered_map<std::string, Positions, KeyHash, std::equal_to<>> keys;
    std::list<std::pmr::deque<Slot>> retired;  // emptied fillings a walk may still read
    mutable std::string scratch_key;

    long long end() const { return base + static_cast<long long>(slots.size()); }
    const Slot& at(long long position) const { return slots[position - base]; }
    Slot& at(long long position) { return slots[position - base]; }

    // The first live position from the given one on, or end().
    long long live_from(long long position) const {
      if (live == 0) return end();
      position = std::max(position, first_live);
      while (position <= last_live && at(position).removed) ++position;
      return position <= last_live ? position : end();
    }
    long long live_before(long long position) const {
      while (position > first_live && at(position - 1).removed) --position;
      return position - 1;
    }

    // Makes the key index if it is not there yet.
    void index() const {
      if (indexed || !key_of) return;
      indexed = true;
      for (long long position = live_from(first_live); position < end();
           position = live_from(position + 1))
        positions_of_fact(at(position).fact)->push_back(position);
    }
    const Positions* positions_of(std::string_view key) const {
      index();
      const auto found = keys.find(key);
      return found == keys.end() || found->second.empty() ? nullptr : &found->second;
    }
    Positions* positions_of_fact(const Fact& fact) const {
      key_of(fact, scratch_key);
      const auto found = keys.find(std::string_view(scratch_key));
      if (found != keys.end()) return &found->second;
      return &keys.try_emplace(scratch_key).first->second;
    }

    void added(long long position) {
      if (live++ == 0) first_live = last_live = position;
      first_live = std::min(first_live, position);
      last_live = std::max(last_live, position);
    }
    void add_front(Fact&& fact) {
      Positions* positions = indexed ? positions_of_fact(fact) : nullptr;
      slots.emplace_front(std::move(fact));
      added(--base);
      if (positions) positions->push_front(base);
    }
    void add_end(Fact&& fact) {
      Positions* positions = indexed ? positions_of_fact(fact) : nullptr;
      const long long position = end();
      slots.emplace_back(std::move(fact));
      added(position);
      if (positions) positions->push_back(position);
    }

    void remove(long long position, bool walked) {
      Slot& slot = at(position);
      if (indexed) {
        key_of(slot.fact, scratch_key);
        const auto found = keys.find(std::string_view(scratch_key));
        Positions& positions = found->second;
        positions.erase(position);
        if (positions.empty() && !walked) keys.erase(found);
      }
      slot.removed = true;
      if (--live > 0) {
        if (position == first_live) first_live = live_from(position + 1);
        if (position == last_live) last_live = live_before(position);
      }
      if (!walked) tidy(slot);
    }

    void remove_all(bool walked) {
      const long long next = end();
      if (walked) {
        retired.emplace_back(&pool).swap(slots);
      } else {
        slots.clear();
        retired.clear();
      }
      keys.clear();
      indexed = false;
      base = filling_start = next;
      live = 0;
      ++filling;
    }

    // With no walk open: lets go of the removed fact and of every removed
    // slot at either end, which no walk can reach any more.
    void tidy(Slot& removed) {
      removed.fact = Fact();
      retired.clear();
      while (!slots.empty() && slots.front().removed) {
        slots.pop_front();
        ++base;
      }
      while (!slots.empty() && slots.back().removed) slots.pop_back();
    }
  };

  // What one walk goes through: the whole table, or the facts of one key.
  struct Route {
    std::shared_ptr<const Core> core;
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
      explicit iterator(std::shared_ptr<const Route> route) : route_(std::move(route)) {
        const Core& core = *route_->core;
        filling_ = core.filling;
        if (!route_->keyed) {
          land(core.live_from(core.first_live));
        } else if (const Positions* positions = core.positions_of(route_->key)) {
          land(positions->front());
        }
      }
      const Fact& operator*() const { return current_->fact; }
      const Fact* operator->() const { return &current_->fact; }
      iterator& operator++() {
        current_ = nullptr;
        if (!had_successor_) return *this;
        const Core& core = *route_->core;
        long long from = position_ + 1;
        if (filling_ != core.filling) {
          from = std::max(from, core.filling_start);
          filling_ = core.filling;
        }
        land(next_from(from));
        return *this;
      }
      void operator++(int) { ++*this; }
      bool operator==(const iterator& other) const { return current_ == other.current_; }

     private:
      // The first live position of the route from the given one on, or the
      // table's end.
      long long next_from(long long position) const {
        const Core& core = *route_->core;
        if (!route_->keyed) return core.live_from(position);
        const Positions* positions = core.positions_of(route_->key);
        if (!positions) return core.end();
        const auto next = std::lower_bound(positions->begin(), positions->end(), position);
        return next == positions->end() ? core.end() : *next;
      }
      // Settles on the first matching fact from a live position on, and
      // notes whether the table had a fact after it at this moment.
      void land(long long position) {
        const Core& core = *route_->core;
        while (position < core.end() && route_->match && !route_->match(core.at(position).fact))
          position = next_from(position + 1);
        if (position >= core.end()) return;
        current_ = &core.at(position);
        position_ = position;
        had_successor_ = position < core.last_live;
      }

      std::shared_ptr<const Route> route_;
      const Slot* current_ = nullptr;
      long long position_ = 0;
      unsigned long long filling_ = 0;
      bool had_successor_ = false;
    };

    explicit Walk(std::shared_ptr<const Route> route) : route_(std::move(route)) {}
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
    std::shared_ptr<const Route> route_;
  };

  // A table without a key index.
  FactTable() : core_(std::make_shared<Core>(nullptr)) {}
  // A table that indexes its facts by the key the function gives.
  explicit FactTable(KeyOf key_of) : core_(std::make_shared<Core>(key_of)) {}
  FactTable(const FactTable&) = delete;
  FactTable& operator=(const FactTable&) = delete;
  ~FactTable() { remove_all(); }

  void add_front(const Fact& fact) { core_->add_front(Fact(fact)); }
  void add_front(Fact&& fact) { core_->add_front(std::move(fact)); }
  void add_end(const Fact& fact) { core_->add_end(Fact(fact)); }
  void add_end(Fact&& fact) { core_->add_end(std::move(fact)); }

  void remove_all() { core_->remove_all(walked()); }

  // Removes the first fact that matches and delivers it; empty when none does.
  std::optional<Fact> remove_first_match(const Match& match) {
    long long position;
    {
      // Held so that whatever the match does, the slot it looks at stays.
      const std::shared_ptr<const Core> hold = core_;
      const unsigned long long filling = core_->filling;
      position = core_->live_from(core_->first_live);
      while (position < core_->end() && !match(core_->at(position).fact))
        position = core_->live_from(position + 1);
      if (position >= core_->end()) return std::nullopt;
      // The match emptied the table or removed the fact.
      if (filling != core_->filling || core_->at(position).removed) return std::nullopt;
    }
    Fact fact = core_->at(position).fact;
    core_->remove(position, walked());
    return fact;
  }
  // Removes the first fact equal to the given one; an indexed table looks
  // only at the facts of its key.
  std::optional<Fact> remove_first_equal(const Fact& fact) {
    if (!core_->key_of)
      return remove_first_match([&fact](const Fact& stored) { return stored == fact; });
    std::string key;
    core_->key_of(fact, key);
    const Positions* positions = core_->positions_of(key);
    if (!positions) return std::nullopt;
    for (const long long position : *positions) {
      if (!(core_->at(position).fact == fact)) continue;
      core_->remove(position, walked());
      return fact;
    }
    return std::nullopt;
  }

  Walk each() const { return walk(nullptr, false, {}); }
  Walk each(Match match) const { return walk(std::move(match), false, {}); }
  // The facts whose key is the given one (a table made with a key function),
  // front to end; match, when given, filters them further.
  Walk each_with_key(std::string key, Match match = nullptr) const {
    return walk(std::move(match), true, std::move(key));
  }
  // Whether a fact with the key is in the table, at the cost of one lookup.
  bool has_key(std::string_view key) const { return core_->positions_of(key) != nullptr; }

  bool empty() const { return core_->live == 0; }
  std::size_t size() const { return core_->live; }

 private:
  // Whether a walk of the table may be open.
  bool walked() const { return core_.use_count() > 1; }

  Walk walk(Match match, bool keyed, std::string key) const {
    return Walk(
        std::make_shared<const Route>(Route{core_, std::move(match), keyed, std::move(key)}));
  }

  std::shared_ptr<Core> core_;
};

}  // namespace voq
