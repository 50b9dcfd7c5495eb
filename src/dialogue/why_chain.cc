// The why walk over dbvoq and its rebuilding from tdbvoq.
#include "dialogue/why_chain.h"

#include "dialogue/why_explanation.h"

namespace voq {

bool why_step(KnowledgeBase& kb, Console& console) {
  console.new_line();
  for (const VoqRecord& stored : kb.dbvoq.each()) {
    // A record that cannot be explained is passed over but stays in dbvoq, so the next step tries
    // it again.
    if (!explain_rule(console, stored)) continue;
    // The copy keeps the value to match independent of the table entry that the removal takes out.
    const VoqRecord shown = stored;
    kb.dbvoq.remove_first_equal(shown);
    mark_why_chain_shortened(kb);
    hit_any_key(console);
    return true;
  }
  return false;
}

void restore_why_chain(KnowledgeBase& kb) {
  if (!kb.adjustflag_present()) return;
  // One removal is enough, as mark_why_chain_shortened adds no second fact while one is present.
  kb.adjustflag.remove_first_match([](const AdjustFlag&) { return true; });
  kb.dbvoq.remove_all();
  for (const VoqRecord& record : kb.tdbvoq.each()) kb.dbvoq.add_end(record);
}

void mark_why_chain_shortened(KnowledgeBase& kb) {
  if (!kb.adjustflag_present()) kb.adjustflag.add_front(AdjustFlag{});
}

}  // namespace voq
