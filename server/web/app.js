// The demo search page: asks the service for a correction and its
// alternatives, shows "Did you mean" with the corrected words marked, and
// keeps the query as typed one click away.
"use strict";

const form = document.getElementById("search");
const input = document.getElementById("q");
const didYouMean = document.getElementById("didyoumean");
const corrected = document.getElementById("corrected");
const asTyped = document.getElementById("asTyped");
const alternatives = document.getElementById("alternatives");
const alternativeList = document.getElementById("alternativeList");
const statusLine = document.getElementById("status");

let latest = 0; // answers to an older search are dropped

async function ask(endpoint, params) {
  const response = await fetch(`/v1/${endpoint}?${new URLSearchParams(params)}`);
  const body = await response.json();
  if (!response.ok) throw new Error(body.error ? body.error.description : `HTTP ${response.status}`);
  return body;
}

function searchLink(element, query) {
  element.href = `/?${new URLSearchParams({ q: query })}`;
  element.onclick = (event) => {
    event.preventDefault();
    search(query, true);
  };
}

// The corrected query with every replaced word in a <mark>.
function renderCorrection(answer) {
  corrected.replaceChildren();
  const text = answer.corrected;
  let at = 0;
  for (const word of answer.words) {
    if (word.kind !== "replaced") continue;
    corrected.append(text.slice(at, word.correctedStart));
    const mark = document.createElement("mark");
    mark.textContent = text.slice(word.correctedStart, word.correctedEnd);
    corrected.append(mark);
    at = word.correctedEnd;
  }
  corrected.append(text.slice(at));
  searchLink(corrected, text.trim());
}

function renderAlternatives(list, shown) {
  alternativeList.replaceChildren();
  for (const alternative of list) {
    if (!alternative.trim() || alternative.trim() === shown.trim()) continue;
    const item = document.createElement("li");
    const link = document.createElement("a");
    link.textContent = alternative;
    searchLink(link, alternative.trim());
    item.append(link);
    alternativeList.append(item);
  }
  alternatives.hidden = alternativeList.children.length === 0;
}

async function search(query, remember) {
  const id = ++latest;
  input.value = query;
  if (remember) history.pushState({ q: query }, "", `/?${new URLSearchParams({ q: query })}`);
  document.title = query ? `${query} · Search` : "Search · Querymend demo";
  didYouMean.hidden = true;
  alternatives.hidden = true;
  statusLine.className = "status";
  statusLine.textContent = query.trim() ? "Searching…" : "";
  if (!query.trim()) return;
  try {
    const [answer, others] = await Promise.all([
      ask("correct", { q: query }),
      ask("alternatives", { q: query, max: 6 }),
    ]);
    if (id !== latest) return;
    if (answer.changed) {
      renderCorrection(answer);
      asTyped.textContent = query;
      searchLink(asTyped, query);
      didYouMean.hidden = false;
      renderAlternatives(others.alternatives, answer.corrected);
    }
    statusLine.textContent = `Searched for “${query}”.`;
    document.body.dataset.answered = String(id);
  } catch (error) {
    if (id !== latest) return;
    statusLine.className = "status error";
    statusLine.textContent = `The search could not be completed: ${error.message}`;
    document.body.dataset.answered = String(id);
  }
}

form.addEventListener("submit", (event) => {
  event.preventDefault();
  search(input.value, true);
});

window.addEventListener("popstate", () => {
  search(new URLSearchParams(location.search).get("q") || "", false);
});

const initial = new URLSearchParams(location.search).get("q");
if (initial) search(initial, false);
