#include "net/link_marks.h"

#include <algorithm>

void note_incoming(LinkMarks& marks, const ExchangeHeader& header, bool with_entries,
                   std::uint64_t& changes) {
  if (header.incarnation != marks.incarnation) {
    // Its side file was begun afresh: its counts start again.
    marks.incarnation = header.incarnation;
    marks.received = 0;
  }
  if (header.fresh) marks.last_full = 0;  // it lost its past: everything, next
  if (header.received > changes) {
    // This system's count went back (its files put back): count on above
    // anything the link knows, and send it everything under the new count.
    // A claim far beyond any count a copy put back could have lost is the
    // link's own fault: it is sent everything, the count stays.
    if (header.received - changes <= MaxCountsLost) changes = header.received;
    marks.last_full = 0;
    marks.sent = marks.acked = 0;
  } else {
    marks.acked = header.received;
    // It lacks some of what it was sent: they go again.
    if (header.received < marks.sent) marks.sent = header.received;
  }
  marks.resent = std::min(marks.resent, marks.sent);
  if (header.full || header.changes_from <= marks.received) {
    marks.received = std::max(marks.received, header.changes_to);
  } else {
    marks.owe = true;  // a file of it was lost: tell it how far this got
  }
  if (with_entries) marks.owe = true;
}

bool whole_past(const ExchangeHeader& header, bool with_entries) {
  return header.full && (!header.fresh || !with_entries);
}

OutgoingPlan plan_outgoing(const LinkMarks& marks, std::uint64_t now) {
  OutgoingPlan plan;
  plan.full =
      marks.last_full == 0 || now < marks.last_full || now - marks.last_full >= FullStateSeconds;
  if (plan.full) return plan;
  // Sent, and not acknowledged by the next export: once more (each change at
  // most twice before the link answers).
  plan.from = marks.acked < marks.sent && marks.resent < marks.sent ? marks.acked : marks.sent;
  return plan;
}

bool worth_sending(const LinkMarks& marks, const OutgoingPlan& plan, bool with_entries) {
  return with_entries || plan.full || marks.owe;
}

bool entry_goes(const OutgoingPlan& plan, std::uint64_t changed, bool from_this_link) {
  if (plan.full) return true;
  return changed > plan.from && !from_this_link;
}

ExchangeHeader outgoing_header(const LinkMarks& marks, const OutgoingPlan& plan,
                               std::uint32_t incarnation, bool fresh, std::uint64_t changes) {
  ExchangeHeader h;
  h.incarnation = incarnation;
  h.full = plan.full;
  h.fresh = fresh;
  h.changes_from = plan.full ? 0 : plan.from;
  h.changes_to = changes;
  h.received = marks.received;
  return h;
}

void note_sent(LinkMarks& marks, const ExchangeHeader& header, std::uint64_t now) {
  if (!header.full && header.changes_from < marks.sent) marks.resent = marks.sent;
  marks.sent = header.changes_to;
  marks.owe = false;
  if (header.full) marks.last_full = now;
}
