// One ordered table of facts. Facts are values: they are added as copies and
// never changed in place. A walk delivers facts front to end and keeps each
// delivered fact's successor, so the consumer may remove the delivered fact or
// add at the front without disturbing it; a removed fact is never delivered
// afterwards and memory stays valid whatever the consumer removes.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace voq {

template <class Fact>
class FactTable {
  struct Node {
    Fact fact;
    std::shared_ptr<Node> next;
    Node* previous = nullptr;
    bool removed = false;
  };

 public:
  using Match = std::function<bool(const Fact&)>;

  // Walks the table front to end, delivering the facts that match.
  class Walk {
   public:
    class iterator {
     public:
      using value_type = Fact;
      using difference_type = std::ptrdiff_t;
      iterator() = default;
      iterator(std::shared_ptr<Node> start, const Match* match) : match_(match) { land(std::move(start)); }
      const Fact& operator*() const { return current_->fact; }
      const Fact* operator->() const { return &current_->fact; }
      iterator& operator++() {
        land(std::move(successor_));
        return *this;
      }
      void operator++(int) { ++*this; }
      bool operator==(const iterator& other) const { return current_ == other.current_; }

     private:
      // Settles on the first live matching fact from candidate on and keeps
      // its successor as it is at this moment.
      void land(std::shared_ptr<Node> candidate) {
        while (candidate && (candidate->removed || (*match_ && !(*match_)(candidate->fact))))
          candidate = candidate->next;
        current_ = std::move(candidate);
        successor_ = current_ ? current_->next : nullptr;
      }
      std::shared_ptr<Node> current_;
      std::shared_ptr<Node> successor_;
      const Match* match_ = nullptr;
    };

    Walk(std::shared_ptr<Node> start, Match match) : start_(std::move(start)), match_(std::move(match)) {}
    iterator begin() const { return iterator(start_, &match_); }
    iterator end() const { return iterator(); }
    // The first delivered fact, or empty when none matches.
    std::optional<Fact> first() const {
      auto it = begin();
      if (it == end()) return std::nullopt;
      return *it;
    }
    bool any() const { return begin() != end(); }

   private:
    std::shared_ptr<Node> start_;
    Match match_;
  };

  FactTable() = default;
  FactTable(const FactTable&) = delete;
  FactTable& operator=(const FactTable&) = delete;
  ~FactTable() { remove_all(); }

  void add_front(const Fact& fact) {
    auto node = std::make_shared<Node>(Node{fact, first_, nullptr, false});
    if (first_) first_->previous = node.get();
    else last_ = node.get();
    first_ = std::move(node);
    ++size_;
  }

  void add_end(const Fact& fact) {
    if (!first_) return add_front(fact);
    auto node = std::make_shared<Node>(Node{fact, nullptr, last_, false});
    last_->next = node;
    last_ = node.get();
    ++size_;
  }

  // Unlinks one fact at a time from the front; iterative, so long tables do
  // not recurse on destruction.
  void remove_all() {
    while (first_) {
      std::shared_ptr<Node> node = std::move(first_);
      node->removed = true;
      first_ = node->next;
      if (first_) first_->previous = nullptr;
      if (node.use_count() == 1) node->next.reset();
    }
    last_ = nullptr;
    size_ = 0;
  }

  // Removes the first fact that matches and delivers it; empty when none does.
  std::optional<Fact> remove_first_match(const Match& match) {
    for (Node* node = first_.get(); node; node = node->next.get()) {
      if (!match(node->fact)) continue;
      Fact fact = node->fact;
      unlink(node);
      return fact;
    }
    return std::nullopt;
  }
  std::optional<Fact> remove_first_equal(const Fact& fact) {
    return remove_first_match([&fact](const Fact& stored) { return stored == fact; });
  }

  Walk each() const { return Walk(first_, nullptr); }
  Walk each(Match match) const { return Walk(first_, std::move(match)); }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

 private:
  void unlink(Node* node) {
    node->removed = true;
    // Holds the node while the links that own it are rewritten.
    std::shared_ptr<Node> keep = node->previous ? node->previous->next : first_;
    if (node->next) node->next->previous = node->previous;
    else last_ = node->previous;
    if (node->previous) node->previous->next = node->next;
    else first_ = node->next;
    node->previous = nullptr;
    --size_;
  }

  std::shared_ptr<Node> first_;
  Node* last_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace voq
