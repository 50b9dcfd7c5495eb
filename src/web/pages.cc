// Page rendering.
#include "web/pages.h"

#include <algorithm>

#include "shell/explanation_text.h"
#include "text/cp437.h"
#include "text/number_text.h"
#include "web/answers_state.h"
#include "web/html.h"

namespace voq {
namespace {

using Answers = std::vector<std::pair<std::string, std::string>>;

// Readable on a phone and a desktop alike; large targets for fingers. The
// picture of the network may be wider than the text, up to the window.
constexpr std::string_view style_sheet = R"(
:root { color-scheme: light dark; --accent: #1a5fb4; }
* { box-sizing: border-box; }
body { font: 1.05rem/1.5 system-ui, sans-serif; margin: 0 auto; max-width: 44rem; padding: 0 1rem 2rem; }
header { border-bottom: 1px solid #8888; margin-bottom: 1rem; }
.shell { font-size: .85rem; letter-spacing: .05em; margin: .75rem 0 0; opacity: .75; }
h1 { font-size: 1.5rem; margin: .25rem 0 .75rem; }
h2 { font-size: 1.2rem; }
.screen { background: #8881; border: 1px solid #8886; border-radius: .4rem; font-family: ui-monospace, monospace;
  font-size: .95rem; overflow-wrap: anywhere; padding: .75rem; white-space: pre-wrap; }
.screen strong { font-size: 1.05rem; }
form { margin: .75rem 0; }
.row { align-items: center; display: flex; flex-wrap: wrap; gap: .5rem; }
label { display: block; font-weight: 600; margin-bottom: .25rem; }
input { border: 1px solid #888; border-radius: .4rem; font: inherit; min-height: 2.75rem; padding: .4rem .6rem; width: 12rem; max-width: 100%; }
button { background: var(--accent); border: 0; border-radius: .4rem; color: #fff; cursor: pointer; font: inherit;
  min-height: 2.75rem; min-width: 5.5rem; padding: .4rem 1rem; }
button.quiet { background: transparent; border: 1px solid var(--accent); color: inherit; }
button:focus-visible, input:focus-visible, summary:focus-visible { outline: 3px solid #e66100; outline-offset: 2px; }
.refused { border-left: .3rem solid #c01c28; padding-left: .6rem; }
.keys { font-size: .85rem; opacity: .75; }
.results { list-style: none; padding: 0; }
.results > li { border: 1px solid #8886; border-radius: .4rem; margin: .75rem 0; padding: .25rem .75rem .75rem; }
.results p { margin: .4rem 0; }
.hypothesis { font-weight: 600; }
.certainty { font-family: ui-monospace, monospace; font-size: 1.1rem; }
summary { cursor: pointer; font-weight: 600; min-height: 2.75rem; padding: .5rem 0; }
nav { border-top: 1px solid #8888; display: flex; flex-wrap: wrap; gap: .5rem; margin-top: 1.5rem; padding-top: .5rem; }
nav form { margin: .25rem 0; }
.network figure { left: 50%; margin: .75rem 0; position: relative; transform: translateX(-50%); width: min(96vw, 80rem); }
.network img { background: #fff; border: 1px solid #8886; border-radius: .4rem; display: block; height: auto; max-width: 100%; }
.network figcaption { font-size: .85rem; opacity: .75; }
.explanation { background: #8881; border: 1px solid #8886; border-radius: .4rem; font-size: .9rem; line-height: 1.4;
  margin: 0; overflow-wrap: anywhere; padding: .5rem .75rem; }
.explanation, .explanation ul { list-style: none; }
.explanation ul { border-left: 1px solid #8886; margin: .1rem 0 .1rem .3rem; padding-left: 1rem; }
.explanation li { margin: .1rem 0; }
.tree { background: #8881; border: 1px solid #8886; border-radius: .4rem; font-family: ui-monospace, monospace;
  font-size: .85rem; line-height: 1.3; overflow-x: auto; padding: .75rem; }
)";

// A form that carries the answers state. A long state goes in a
// multipart body: query strings and form bodies are bounded to some
// kilobytes on the way.
std::string form_open(std::string_view action, const std::string& state,
                      std::string_view attributes = "") {
  // Percent-encoding can turn one byte into three characters, hence the factor 3: a state of 1999
  // bytes counts as 5997 and goes in the query, one of 2000 counts as 6000 and is posted. Other
  // fields of the form are not counted.
  constexpr std::size_t longest_query = 6000;
  const bool in_query = 3 * state.size() < longest_query;
  std::string html = "<form action=\"" + std::string(action) + "\"";
  html += in_query ? " method=\"get\"" : " method=\"post\" enctype=\"multipart/form-data\"";
  if (!attributes.empty()) html += " " + std::string(attributes);
  html += ">";
  return html;
}

// The value is escaped here, so callers pass it raw; escaping it beforehand would send back a
// changed value. The name goes in as it stands.
std::string hidden(std::string_view name, std::string_view utf8_value) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" +
         escaped(utf8_value) + "\">";
}

// Text and attributes go into the markup unescaped. Callers pass fixed strings; a text from a rule
// set would have to be escaped first.
std::string button(std::string_view text, std::string_view attributes = "") {
  return "<button type=\"submit\"" + std::string(attributes.empty() ? "" : " ") +
         std::string(attributes) + ">" + std::string(text) + "</button>";
}

// One form that is only a button.
std::string button_form(std::string_view action, const std::string& state, std::string_view text,
                        std::string_view attributes, std::string_view more_fields = "") {
  // The extra fields are finished markup, such as hidden() returns, and must stand before the
  // closing tag to be submitted with the button.
  return form_open(action, state) + hidden(field::answers, state) + std::string(more_fields) +
         button(text, attributes) + "</form>";
}

// The name is escaped here, in the title and in the heading alike. The title and the main part are
// inserted as they are, so whoever builds the main part has to escape the texts in it.
std::string page(std::string_view name, std::string_view title, std::string_view main) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  html += std::string(title) + " - " + escaped(name) + " - VOQ</title>\n<style>";
  html += style_sheet;
  html +=
      "</style>\n</head>\n<body>\n<header><p class=\"shell\">VOQ -- Expert System Development "
      "Shell</p><h1>";
  html += escaped(name) + "</h1></header>\n<main>\n" + std::string(main) +
          "</main>\n</body>\n</html>\n";
  return html;
}

// A screen of the shell, line by line; the line that is exactly the subject
// after the shell's indent is the one the user is asked about.
std::string screen_block(std::string_view cp437_screen, std::string_view subject,
                         std::string_view attributes = "") {
  std::string html = "<div class=\"screen\"" + std::string(attributes.empty() ? "" : " ") +
                     std::string(attributes) + ">";
  // The comparison is made on the code page 437 bytes, before conversion and escaping, so the
  // subject must be passed in that form too. A line with other indentation or trailing spaces is
  // not emphasised.
  const std::string emphasised = "    " + std::string(subject);
  while (true) {
    const std::size_t end = cp437_screen.find('\n');
    const std::string_view line = cp437_screen.substr(0, end);
    if (!subject.empty() && line == emphasised)
      html += "    <strong>" + shown(subject) + "</strong>";
    else
      html += shown(line);
    // The last line has no newline after it: substr has then taken the whole rest, and leaving
    // here keeps remove_prefix from running past the end.
    if (end == std::string_view::npos) break;
    html += "\n";
    cp437_screen.remove_prefix(end + 1);
  }
  return html + "</div>\n";
}

// Needs at least one answer, since end() - 1 is undefined for an empty vector; back_button checks
// this before calling.
std::string back_state(const Answers& answers) {
  return state_text(Answers(answers.begin(), answers.end() - 1));
}

std::string back_button(const Answers& answers) {
  if (answers.empty()) return {};
  // Going back is an ordinary request with the last answer left out: replaying the shorter state
  // leads to the question which that answer had settled.
  return button_form(path::consult, back_state(answers), "Back one question",
                     "class=\"quiet\" accesskey=\"b\"");
}

// Carries no answers field, which is what makes the consultation begin anew.
std::string start_again_button() {
  return "<form action=\"/consult\" method=\"get\">" + button("Start again", "class=\"quiet\"") +
         "</form>";
}

std::string condition_controls(const std::string& state, const std::string& subject) {
  // The subject travels with the answer, naming the question that this page showed. Both forms
  // below need their own copy, as a browser submits just the fields of the form that is used.
  const std::string subject_field = hidden(field::subject, cp437_to_utf8(subject));
  std::string html = form_open(path::consult, state, "class=\"row\"") +
                     hidden(field::answers, state) + subject_field;
  // Yes and No have a form apart from the text field. In a shared form, pressing Enter in the
  // field would trigger the first submit button, which is Yes, and a click on either button would
  // also send the field's content under the same name.
  html += "<button type=\"submit\" name=\"answer\" value=\"y\" accesskey=\"y\">Yes</button>";
  html +=
      "<button type=\"submit\" name=\"answer\" value=\"n\" accesskey=\"n\">No</button></form>\n";
  html += form_open(path::consult, state) + hidden(field::answers, state) + subject_field;
  html += "<label for=\"answer\">Certainty (-1.0 to +1.0)</label><div class=\"row\">";
  // The described-by reference points to the id that question_page gives the screen block; the two
  // have to be changed together.
  html +=
      "<input id=\"answer\" name=\"answer\" autocomplete=\"off\" autofocus "
      "aria-describedby=\"question\">";
  return html + button("Answer") + "</div></form>\n";
}

std::string variable_controls(const std::string& state, const std::string& subject) {
  std::string html = form_open(path::consult, state) + hidden(field::answers, state) +
                     hidden(field::subject, cp437_to_utf8(subject));
  // The label drops the first character of the subject, while the hidden field above keeps the
  // whole of it. The subject must not be empty, because substr(1) would then throw.
  html += "<label for=\"answer\">Value of " + shown(subject.substr(1)) +
          " (a number)</label><div class=\"row\">";
  html +=
      "<input id=\"answer\" name=\"answer\" inputmode=\"decimal\" autocomplete=\"off\" autofocus "
      "aria-describedby=\"question\">";
  return html + button("Answer") + "</div></form>\n";
}

std::string why_levels(const ReplayedQuestion& question, int shown_levels) {
  std::string html;
  // The caller keeps shown_levels within question.why.size(), as the index is not checked here.
  // Zero gives no section at all. Headings count from 1, the vector from 0.
  for (int level = 0; level < shown_levels; ++level) {
    html += "<section aria-label=\"Why, level " + std::to_string(level + 1) + "\"><h3>Why? (" +
            std::to_string(level + 1) + ")</h3>\n";
    html += screen_block(question.why[level], {}) + "</section>\n";
  }
  return html;
}

// next_level is the number of levels that the next page is to show, not an index. The answers stay
// the same, so the replay arrives at the same question again.
std::string why_button(const std::string& state, int next_level) {
  return button_form(path::consult, state, "Why?", "class=\"quiet\" accesskey=\"w\"",
                     hidden(field::why, std::to_string(next_level)));
}

// A null explanation is allowed and leaves out the "How?" part; the hypothesis and its certainty
// are still listed.
std::string result_item(const Danswer& result, const NodeExplanation* explanation) {
  std::string html =
      "<li><p>For this hypothesis:</p><p class=\"hypothesis\">" + shown(result.hypothesis) + "</p>";
  html += "<p>The certainty is: <span class=\"certainty\">" + shown(number_text(result.certainty)) +
          "</span></p>\n";
  if (explanation) html += explanation_details("How?", *explanation);
  return html + "</li>\n";
}

// The results in danswer order, each with the explanation of its
// evaluation: danswer holds one fact per evaluation that gave a certainty,
// in the order evaluated.
std::string result_list(const KnowledgeBase& kb, const std::vector<NodeExplanation>& explanations) {
  std::string html = "<ol class=\"results\">\n";
  // This iterator moves forward alongside the facts. With explanations holding none, 0.8, none and
  // -0.2, the first fact takes the second explanation and the second fact the fourth. Sorting
  // either sequence on its own would put explanations under the wrong hypotheses.
  auto explanation = explanations.begin();
  for (const Danswer& result : kb.danswer.each()) {
    while (explanation != explanations.end() && !explanation->certainty) ++explanation;
    // The increment steps past the explanation just used, so that no two facts share one. When the
    // explanations run out, the remaining facts are listed without.
    html += result_item(result, explanation != explanations.end() ? &*explanation++ : nullptr);
  }
  return html + "</ol>\n";
}

std::string without_certainty(const std::vector<NodeExplanation>& explanations) {
  std::string html;
  for (const NodeExplanation& explanation : explanations) {
    // These are the entries that result_list skips, so between them the two lists cover the
    // explanations that have a certainty and those that have none.
    if (explanation.certainty) continue;
    html += "<li><p class=\"hypothesis\">" + shown(explanation.text) + "</p>\n" +
            explanation_details("Why not?", explanation) + "</li>\n";
  }
  // The heading is added after the loop so that it appears just when there is something to put
  // under it.
  if (html.empty()) return {};
  return "<h3>Without a certainty</h3>\n<ul class=\"results\">\n" + html + "</ul>\n";
}

// The conclusion asked about last is filled in again. It is in code page 437, and shown() both
// converts it and escapes the quotes that would end the attribute.
std::string how_form(const std::string& state, std::string_view conclusion) {
  std::string html = form_open(path::consult, state) + hidden(field::answers, state);
  html += "<label for=\"how\">How was a conclusion reached? Name it:</label><div class=\"row\">";
  html +=
      "<input id=\"how\" name=\"how\" autocomplete=\"off\" value=\"" + shown(conclusion) + "\">";
  return html + button("How?", "class=\"quiet\" accesskey=\"h\"") + "</div></form>\n";
}

std::string how_answer(KnowledgeBase& kb, std::string_view conclusion) {
  // An empty conclusion means that nothing was asked, which differs from asking about something
  // unknown: the latter gets a section saying that nothing concluded it.
  if (conclusion.empty()) return {};
  const std::string how = how_text(kb, conclusion);
  std::string html = "<section aria-live=\"polite\"><h3>How? " + shown(conclusion) + "</h3>\n";
  if (how.empty())
    html += "<p>Nothing concluded this, and it is not a condition that was answered.</p>\n";
  else
    html += screen_block(how, {});
  return html + "</section>\n";
}

std::string network_picture(const ConsultationNetwork& network) {
  // The failure is escaped as UTF-8, unlike certainties_failure in network_section, which is code
  // page 437 and goes through shown().
  if (!network.picture.svg)
    return "<p class=\"keys\">No picture of the network: " + escaped(network.picture.failure) +
           ".</p>\n";
  // As an image, the SVG is a document of its own: its ids and styles do not mix with the page's,
  // and scripts in it do not run. Base64 contains no quote, so the URI needs no escaping inside
  // the attribute.
  return "<figure><img src=\"" + data_uri("image/svg+xml", *network.picture.svg) + "\" alt=\"" +
         escaped(network.description) +
         "\"><figcaption>Green: a positive certainty, red: a negative one, grey: 0, white: "
         "none.</figcaption></figure>\n";
}

// The picture first, then the tree, which says the same in text.
std::string network_section(const ConsultationNetwork& network) {
  std::string html =
      "<section class=\"network\" aria-labelledby=\"network\"><h2 id=\"network\">Rule "
      "network</h2>\n";
  html += network_picture(network);
  if (!network.certainties_failure.empty())
    html +=
        "<p class=\"keys\">Without certainties: " + shown(network.certainties_failure) + ".</p>\n";
  // The tree is UTF-8 already, so it is escaped without conversion; shown() would garble its
  // box-drawing characters. The preformatted element keeps the branches aligned.
  html += "<h3>As a tree</h3>\n<pre class=\"tree\">" + escaped(network.tree) + "</pre>\n";
  return html + "</section>\n";
}

}  // namespace

std::string start_page(std::string_view name) {
  std::string main = "<p>A consultation of the rule set <strong>" + escaped(name) +
                     "</strong>: one question at a time, then the results.</p>\n";
  main += "<form action=\"/consult\" method=\"get\">" +
          button("Start the consultation", "accesskey=\"s\" autofocus") + "</form>\n";
  return page(name, "Start", main);
}

std::string question_page(std::string_view name, const Replay& replay, int why_shown,
                          std::string_view refusal) {
  const ReplayedQuestion& question = replay.question;
  // The state is written from the answers that the replay used, not copied from the request, so an
  // answer that it did not use is not carried on to the next page.
  const std::string state = state_text(replay.answers_used);
  std::string main = "<h2>Running expert system</h2>\n";
  if (!refusal.empty())
    main += "<p class=\"refused\" role=\"alert\">" + escaped(refusal) + "</p>\n";
  // The id belongs to this block alone; the "Why?" screens are made by the same function without
  // one, since an id must be unique in a page.
  main += screen_block(question.screen, question.subject, "id=\"question\"");
  main += question.formula_variable ? variable_controls(state, question.subject)
                                    : condition_controls(state, question.subject);
  main += why_levels(question, why_shown);
  main += "<nav>";
  // Offered while a deeper level remains: of three levels with two shown, the button asks for 3;
  // with all three shown it is gone.
  if (static_cast<int>(question.why.size()) > why_shown) main += why_button(state, why_shown + 1);
  main += back_button(replay.answers_used) + start_again_button() + "</nav>\n";
  main += question.formula_variable
              ? "<p class=\"keys\">Access keys: w why, b back.</p>\n"
              : "<p class=\"keys\">Access keys: y yes, n no, w why, b back.</p>\n";
  return page(name, "Question", main);
}

// The indented lines of an explanation as nested lists, an item per line
// and a list per deeper indentation, so that a long line wraps under its
// own item and the structure is there for a screen reader too.
std::string nested_lists(std::string_view cp437_text) {
  std::string html;
  // The indentations grow strictly from the outermost list to the innermost, and each open list
  // has exactly one item still open. The closing steps below depend on both.
  std::vector<std::size_t> open;  // the indentation of each open list
  for (std::string_view rest = cp437_text; !rest.empty();) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    // The bound matters for a last line without a newline, where end + 1 would be one more than
    // what is left.
    rest.remove_prefix(std::min(end + 1, rest.size()));
    // For a line of nothing but spaces the search gives npos; the bound makes the indentation the
    // line's length, and the item comes out empty.
    const std::size_t indentation = std::min(line.find_first_not_of(' '), line.size());
    // Closes each list that is deeper than this line, together with its open item. After
    // indentations 0 and 4, a line at 2 closes the list at 4 and then opens a new one inside the
    // item at 0.
    while (!open.empty() && indentation < open.back()) {
      html += "</li></ul>";
      open.pop_back();
    }
    // Indentations 0, 2, 2, 0 open a list, open a second one inside the first item, end an item
    // and start its sibling, then close the inner list and continue the outer one. A line less
    // indented than the very first closes everything and starts a new outermost list.
    if (open.empty() || indentation > open.back()) {
      html += open.empty() ? "<ul class=\"explanation\">" : "<ul>";
      open.push_back(indentation);
    } else {
      html += "</li>";
    }
    // The item is left open on purpose: a deeper next line has to put its list inside it, and the
    // next pass or the final loop closes it.
    html += "<li>" + shown(line.substr(indentation)) + "\n";
  }
  for (; !open.empty(); open.pop_back()) html += "</li></ul>";
  return html;
}

// The summary is inserted unescaped, so it has to be fixed text. The explanation itself is escaped
// line by line in nested_lists.
std::string explanation_details(std::string_view summary, const NodeExplanation& explanation) {
  return "<details><summary>" + std::string(summary) + "</summary>\n" +
         nested_lists(node_explanation_text(explanation)) + "</details>\n";
}

// The knowledge base must be the one in which this consultation ran, because the results and the
// "How?" answer are read from it. It is not const, as how_text is given it in modifiable form.
std::string results_page(std::string_view name, KnowledgeBase& kb, const Replay& replay,
                         std::string_view how_conclusion, const ConsultationNetwork& network,
                         const std::vector<NodeExplanation>& explanations) {
  const std::string state = state_text(replay.answers_used);
  std::string main = "<h2>Result summary</h2>\n";
  if (kb.danswer.empty()) main += "<p>No hypothesis received a certainty.</p>\n";
  // Both lists take the same explanations in evaluation order; result_list needs that order to
  // match them with the facts.
  main += result_list(kb, explanations) + without_certainty(explanations);
  main += how_form(state, how_conclusion) + how_answer(kb, how_conclusion);
  main += network_section(network);
  // Each of these buttons sends the whole state again, so the download and the JSON result are
  // worked out from the answers and not from anything kept for this page.
  main += "<nav>" + button_form(path::answers, state, "Download answers", "accesskey=\"d\"") +
          button_form(path::json, state, "JSON result", "class=\"quiet\" accesskey=\"j\"") +
          back_button(replay.answers_used) + start_again_button() + "</nav>\n";
  return page(name, "Results", main);
}

std::string stopped_page(std::string_view name, const Replay& replay) {
  std::string main = "<h2>Running expert system</h2>\n<p class=\"refused\" role=\"alert\">" +
                     shown(replay.end.message) + "</p>\n";
  // With at least one answer used, the last can be taken back to get past the stop; with none,
  // starting again is the one button left.
  main += "<nav>" + back_button(replay.answers_used) + start_again_button() + "</nav>\n";
  return page(name, "Stopped", main);
}

}  // namespace voq
