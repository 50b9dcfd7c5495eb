// One ordered table of facts. Facts are values: they are added as copies and
// never changed in place. A walk delivers facts front to end and keeps each
// delivered fact's successor, so the consumer may remove the delivered fact or
// add at the front without disturbing it; a fact added at the end is reached
// only if the delivered fact was not the last one when it was delivered. A
// removed fact is never delivered afterwards, and memory stays valid whatever
// the consumer removes or clears during a walk.
//
// A table made with a key function also keeps, for every key, a second chain
// through the facts with that key in table order, so that a keyed walk costs in
// proportion to the facts it delivers rather than to the table.
//
// Facts live in nodes taken from the table's own pool of memory, which stays
// as long as the table or a walk of it does. A node is counted by the links
// and walks that hold it and goes back to the pool when the last hold goes.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kb/key_index.h"
#include "kb/node_pool.h"

namespace voq {

template <class Fact>
class FactTable {
  struct Node;

  // An owning hold on a node. Nodes are counted by the links and walks that
  // hold them (one thread of control: a plain counter) and freed when the last
  // hold goes; freeing never recurses, however long the chain behind a node.
  class Link {
   public:
    Link() = default;
    explicit Link(Node* node) : node_(node) {
      if (node_) ++node_->holds;
    }
    Link(const Link& other) : Link(other.node_) {}
    Link(Link&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
    Link& operator=(Link other) noexcept {
      std::swap(node_, other.node_);
      return *this;
    }
    ~Link() { release(node_); }
    Node* get() const { return node_; }
    Node* operator->() const { return node_; }
    explicit operator bool() const { return node_ != nullptr; }
    // Gives up the hold without counting it down; the caller owns it now.
    Node* take() { return std::exchange(node_, nullptr); }

   private:
    Node* node_ = nullptr;
  };

  // The facts of one key, front to end; an entry of the key index. The key's
  // characters follow the chain in the same allocation, so that finding a
  // chain by its key reads one block of memory.
  struct Chain {
    Link first;
    Node* last = nullptr;
    const std::size_t hash;
    const std::size_t key_size;

    std::string_view key() const { return {reinterpret_cast<const char*>(this + 1), key_size}; }
    static Chain* make(std::string_view key, std::size_t hash) {
      void* memory = ::operator new(sizeof(Chain) + key.size());
      Chain* chain = new (memory) Chain{Link(), nullptr, hash, key.size()};
      key.copy(reinterpret_cast<char*>(chain + 1), key.size());
      return chain;
    }
    static void destroy(Chain* chain) {
      chain->~Chain();
      ::operator delete(chain);
    }
  };

  struct Node {
    Node(Fact&& value, long long place) : fact(std::move(value)), position(place) {}
    Fact fact;
    Link next;      // table order; a removed node keeps the successor it had
    Link key_next;  // order among the facts of the same key, likewise
    Node* previous = nullptr;
    Node* key_previous = nullptr;
    Chain* chain = nullptr;  // while the node is in the table
    // Table order is position order: add_end counts up, add_front counts down,
    // so no fact ever lands between two others.
    long long position;
    unsigned holds = 0;
    bool removed = false;
  };

  // Frees a node whose last hold went, and every node that this frees in
  // turn, through a worklist threaded through the dead nodes.
  static void release(Node* node) {
    Node* doomed = nullptr;
    auto drop = [&doomed](Node* held) {
      if (!held || --held->holds > 0) return;
      held->previous = doomed;
      doomed = held;
    };
    drop(node);
    while (doomed) {
      Node* dead = doomed;
      doomed = dead->previous;
      Node* next = dead->next.take();
      Node* key_next = dead->key_next.take();
      dead->~Node();
      NodePool<Node>::deallocate(dead);
      drop(next);
      drop(key_next);
    }
  }

 public:
  using value_type = Fact;
  using Match = std::function<bool(const Fact&)>;
  // Writes the index key of a fact into key (replacing what it held).
  using KeyOf = void (*)(const Fact& fact, std::string& key);

 private:
  // The table proper, shared with the walks so that a walk stays valid even
  // when it outlives the table object.
  struct Core {
    explicit Core(KeyOf key_function) : key_of(key_function) {}
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;
    ~Core() { remove_all(); }

    // First, so that it goes last: every node has given its memory back then.
    NodePool<Node> pool;
    Link first;
    Node* last = nullptr;
    std::size_t size = 0;
    long long front_position = 0;
    long long end_position = 0;
    KeyOf key_of;
    KeyIndex<Chain> index;
    std::string scratch_key;

    Node* make_node(Fact&& fact, long long position) {
      return new (pool.allocate()) Node(std::move(fact), position);
    }

    void add_front(Fact&& fact) {
      const std::size_t hash = key_hash(fact);
      Link node(make_node(std::move(fact), front_position--));
      node->next = std::move(first);
      if (node->next)
        node->next->previous = node.get();
      else
        last = node.get();
      Node* added = node.get();
      first = std::move(node);
      ++size;
      if (Chain* chain = chain_for(hash)) {
        added->chain = chain;
        added->key_next = std::move(chain->first);
        if (added->key_next)
          added->key_next->key_previous = added;
        else
          chain->last = added;
        chain->first = Link(added);
      }
    }

    void add_end(Fact&& fact) {
      const std::size_t hash = key_hash(fact);
      Link node(make_node(std::move(fact), ++end_position));
      Node* added = node.get();
      added->previous = last;
      if (last)
        last->next = std::move(node);
      else
        first = std::move(node);
      last = added;
      ++size;
      if (Chain* chain = chain_for(hash)) {
        added->chain = chain;
        added->key_previous = chain->last;
        if (chain->last)
          chain->last->key_next = Link(added);
        else
          chain->first = Link(added);
        chain->last = added;
      }
    }

    // Every node loses its links, so a walk that holds one keeps only that
    // node alive and finds the facts added later by position.
    void remove_all() {
      index.clear();
      Link node = std::move(first);
      while (node) {
        node->removed = true;
        node->chain = nullptr;
        node->previous = nullptr;
        node->key_previous = nullptr;
        node->key_next = Link();
        Link next = std::move(node->next);
        node = std::move(next);
      }
      last = nullptr;
      size = 0;
    }

    // Takes a live node out of both chains; it keeps its own links.
    void unlink(Node* node) {
      Link keep(node);
      node->removed = true;
      if (node->next)
        node->next->previous = node->previous;
      else
        last = node->previous;
      (node->previous ? node->previous->next : first) = node->next;
      node->previous = nullptr;
      --size;
      Chain* chain = std::exchange(node->chain, nullptr);
      if (!chain) return;
      if (node->key_next)
        node->key_next->key_previous = node->key_previous;
      else
        chain->last = node->key_previous;
      (node->key_previous ? node->key_previous->key_next : chain->first) = node->key_next;
      node->key_previous = nullptr;
      if (!chain->first) index.erase(chain);
    }

    // The hash of the fact's key, kept in scratch_key, for chain_for. The
    // index starts reading its slot at once: the lookup comes after the new
    // node is made and linked, and the slot is rarely in the cache.
    std::size_t key_hash(const Fact& fact) {
      if (!key_of) return 0;
      key_of(fact, scratch_key);
      const std::size_t hash = index.hash_of(scratch_key);
      index.prefetch(hash);
      return hash;
    }

    // The chain of the key that key_hash gave the hash of.
    Chain* chain_for(std::size_t hash) {
      if (!key_of) return nullptr;
      return &index.find_or_add(scratch_key, hash);
    }

    const Chain* chain_of(std::string_view key) const { return index.find(key); }
  };

  // What one walk goes through: the whole table, or the chain of one key.
  struct Route {
    std::shared_ptr<const Core> core;
    Match match;
    bool keyed = false;
    std::string key;

    Node* start() const {
      if (!keyed) return core->first.get();
      const Chain* chain = core->chain_of(key);
      return chain ? chain->first.get() : nullptr;
    }
    const Link& link_of(const Node* node) const { return keyed ? node->key_next : node->next; }
    // The first live node of the route placed after the position, found from
    // the route's end: the facts added at the end since a node was removed.
    Node* first_live_after(long long position) const {
      Node* node = core->last;
      if (keyed) {
        const Chain* chain = core->chain_of(key);
        node = chain ? chain->last : nullptr;
      }
      if (!node || node->position <= position) return nullptr;
      for (;;) {
        Node* before = keyed ? node->key_previous : node->previous;
        if (!before || before->position <= position) return node;
        node = before;
      }
    }
    // The first live node after the given one, which may have been removed
    // meanwhile. Nothing is ever placed between a removed node and the
    // successor it kept, so following kept successors misses no fact.
    Node* successor(Node* node) const {
      Node* candidate = link_of(node).get();
      while (candidate && candidate->removed) {
        node = candidate;
        candidate = link_of(node).get();
      }
      if (candidate || !node->removed) return candidate;
      return first_live_after(node->position);
    }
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
        land(route_->start());
      }
      iterator(const iterator&) = default;
      iterator(iterator&&) noexcept = default;
      // The old fact must go before the old route: its memory belongs to the
      // table that the route may be the last to hold. Assigned member by
      // member, the route would go first; here both go with other, in the
      // order of destruction.
      iterator& operator=(iterator other) noexcept {
        std::swap(route_, other.route_);
        std::swap(current_, other.current_);
        std::swap(had_successor_, other.had_successor_);
        return *this;
      }
      const Fact& operator*() const { return current_->fact; }
      const Fact* operator->() const { return &current_->fact; }
      iterator& operator++() {
        if (!had_successor_) {
          current_ = Link();
          return *this;
        }
        land(route_->successor(current_.get()));
        return *this;
      }
      void operator++(int) { ++*this; }
      bool operator==(const iterator& other) const {
        return current_.get() == other.current_.get();
      }

     private:
      // Settles on the first matching fact from a live candidate on, and
      // notes whether the table had a fact after it at this moment.
      void land(Node* candidate) {
        Link held(candidate);
        while (held && route_->match && !route_->match(held->fact))
          held = Link(route_->successor(held.get()));
        current_ = std::move(held);
        had_successor_ = current_ && current_->next;
      }
      // The route first, so that it is destroyed after the fact it leads to.
      std::shared_ptr<const Route> route_;
      Link current_;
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
  ~FactTable() { core_->remove_all(); }

  void add_front(const Fact& fact) { core_->add_front(Fact(fact)); }
  void add_front(Fact&& fact) { core_->add_front(std::move(fact)); }
  void add_end(const Fact& fact) { core_->add_end(Fact(fact)); }
  void add_end(Fact&& fact) { core_->add_end(std::move(fact)); }

  // Removes every fact, one at a time from the front, without recursion.
  void remove_all() { core_->remove_all(); }

  // Removes the first fact that matches and delivers it; empty when none does.
  std::optional<Fact> remove_first_match(const Match& match) {
    for (Link node(core_->first.get()); node; node = Link(node->next.get())) {
      if (!match(node->fact)) continue;
      if (node->removed) return std::nullopt;  // the match emptied the table
      Fact fact = node->fact;
      core_->unlink(node.get());
      return fact;
    }
    return std::nullopt;
  }
  // Removes the first fact equal to the given one; an indexed table looks
  // only at the facts of its key.
  std::optional<Fact> remove_first_equal(const Fact& fact) {
    if (!core_->key_of)
      return remove_first_match([&fact](const Fact& stored) { return stored == fact; });
    std::string key;
    core_->key_of(fact, key);
    const Chain* chain = core_->chain_of(key);
    for (Node* node = chain ? chain->first.get() : nullptr; node; node = node->key_next.get()) {
      if (!(node->fact == fact)) continue;
      core_->unlink(node);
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
  bool has_key(std::string_view key) const { return core_->chain_of(key) != nullptr; }

  bool empty() const { return core_->size == 0; }
  std::size_t size() const { return core_->size; }

 private:
  Walk walk(Match match, bool keyed, std::string key) const {
    return Walk(
        std::make_shared<const Route>(Route{core_, std::move(match), keyed, std::move(key)}));
  }

  std::shared_ptr<Core> core_;
};

}  // namespace voq
