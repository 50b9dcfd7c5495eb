// The explanation tree as JSON objects.
#include "shell/explanation_json.h"

#include <cstdlib>

#include "kb/implication_kinds.h"
#include "text/cp437.h"
#include "text/number_text.h"

namespace voq {
namespace {

using Json = nlohmann::ordered_json;

Json optional_certainty(const std::optional<double>& certainty) {
  // A missing certainty becomes null, so a reader can tell it from a certainty of 0, which is
  // written as a number.
  return certainty ? Json(shown_certainty(*certainty)) : Json(nullptr);
}

// Every use of a variable gets its own entry here, repeats included, while the text form names
// each variable once. A side that fails has a null "value", and "fault" appears only when there is
// a reason to give.
Json side_json(const SideTrace& side) {
  Json json = {{"text", cp437_to_utf8(side.text)}, {"variables", Json::array()}};
  for (const VariableUse& use : side.variables)
    json["variables"].push_back(
        {{"name", cp437_to_utf8(use.name)}, {"value", shown_certainty(use.value)}});
  json["value"] = optional_certainty(side.outcome.value);
  if (const auto fault = side_fault_text(side)) json["fault"] = cp437_to_utf8(*fault);
  return json;
}

Json formula_json(const FormulaTrace& formula) {
  Json json = {{"left", side_json(formula.left)},
               {"operator", cp437_to_utf8(formula.relational_operator)}};
  // Without an evaluated right side the "right" key is left out altogether, not set to null.
  if (formula.right.evaluated) json["right"] = side_json(formula.right);
  json["value"] = optional_certainty(formula.value);
  return json;
}

Json node_json(const NodeExplanation& node);

// The values a contribution came from, only those the kind computes.
void add_steps(Json& json, const ApplicationExplanation& application) {
  // The steps are dereferenced unchecked, so call this only after why_no_contribution has found no
  // reason, as application_json does.
  const ContributionSteps& steps = *application.steps;
  const bool two_premises = implication_kind(application.rule->kind)->premises == 2;
  // "signs" is an array even for a kind with one premise, so readers can index it the same way in
  // both cases.
  json["signs"] = Json::array({shown_certainty(steps.signs[0])});
  if (two_premises) {
    json["signs"].push_back(shown_certainty(steps.signs[1]));
    // A braced list of two numbers becomes a JSON array; it would become an object only if each
    // element were itself a pair beginning with a string.
    json["signed_premises"] = {shown_certainty(steps.signed_premises[0]),
                               shown_certainty(steps.signed_premises[1])};
  }
  json["tested"] = shown_certainty(steps.tested);
  json["factor"] = shown_certainty(steps.factor);
  json["contribution"] = shown_certainty(*steps.contribution);
  // A dropped contribution keeps the steps and the value computed above; the reason is added
  // beside them.
  if (const auto dropped = why_dropped(application)) json["dropped"] = cp437_to_utf8(*dropped);
}

// Members are added one by one: a value in a braced list is copied, and an
// explanation can hold millions of them.
// The recursion goes as deep as the tree, at most explained_depth nodes.
Json application_json(  // NOLINT(misc-no-recursion)
    const ApplicationExplanation& application) {
  Json json;
  json["rule"] = rule_json(*application.rule);
  json["premises"] = Json::array();
  for (const NodeExplanation& premise : application.premises)
    json["premises"].push_back(node_json(premise));
  if (application.formula) json["formula"] = formula_json(*application.formula);
  // Exactly one branch runs: either a null contribution with its "why_not", or the steps with a
  // numeric contribution.
  if (const auto reason = why_no_contribution(application)) {
    json["contribution"] = nullptr;
    json["why_not"] = cp437_to_utf8(*reason);
  } else {
    add_steps(json, application);
  }
  return json;
}

Json node_json(const NodeExplanation& node) {  // NOLINT(misc-no-recursion)
  Json json;
  json["node"] = cp437_to_utf8(node.text);
  json["certainty"] = optional_certainty(node.certainty);
  // Set before the loop so that a node without applications still shows an empty array;
  // "combination" below is treated the same way. By contrast "left_out", "answer" and "why_not"
  // are present only when they apply.
  json["applications"] = Json::array();
  if (node.left_out) json["left_out"] = true;
  for (const ApplicationExplanation& application : node.applications)
    json["applications"].push_back(application_json(application));
  if (node.answer)
    json["answer"] = {{"certainty", shown_certainty(node.answer->certainty)},
                      {"asked", node.answer->asked}};
  json["combination"] = Json::array();
  for (const NodeExplanation::Step& step : node.combination)
    json["combination"].push_back({{"so_far", shown_certainty(step.so_far)},
                                   {"next", shown_certainty(step.next)},
                                   {"result", shown_certainty(step.result)}});
  if (const auto reason = why_no_certainty(node)) json["why_not"] = cp437_to_utf8(*reason);
  return json;
}

}  // namespace

double shown_certainty(double certainty) {
  // strtod takes the decimal point of the C locale in force, so the number text and that locale
  // must agree on it.
  return std::strtod(number_text(certainty).c_str(), nullptr);
}

nlohmann::ordered_json rule_json(const VoqRecord& rule) {
  Json json;
  json["kind"] = cp437_to_utf8(rule.kind);
  json["reversibility"] = cp437_to_utf8(rule.reversibility);
  json["conclusion"] = cp437_to_utf8(rule.conclusion);
  json["polarity1"] = cp437_to_utf8(rule.polarity1);
  json["premise1"] = cp437_to_utf8(rule.premise1);
  // The second polarity and premise are written even for a kind that uses one premise, so every
  // rule object has the same keys.
  json["polarity2"] = cp437_to_utf8(rule.polarity2);
  json["premise2"] = cp437_to_utf8(rule.premise2);
  json["certainty"] = shown_certainty(rule.certainty);
  return json;
}

nlohmann::ordered_json node_explanation_json(const NodeExplanation& explanation) {
  return node_json(explanation);
}

}  // namespace voq
