// Every event of the database with its result list and the list's files to download. Every
// text from the server goes in as text, never as markup.
"use strict";

async function getJson(path) {
  const response = await fetch(path, { cache: "no-store" });
  if (!response.ok) throw new Error(path + ": " + response.status);
  return response.json();
}

function add(parent, tag, text, className) {
  const element = document.createElement(tag);
  if (text !== undefined) element.textContent = text;
  if (className) element.className = className;
  parent.appendChild(element);
  return element;
}

function scoreText(value, decimals) {
  return decimals ? value.toFixed(1) : String(Math.round(value));
}

function resultTable(parent, group) {
  add(parent, "h3", group.discipline, "discipline");
  const table = add(parent, "table", undefined, "result-list");
  const head = add(add(table, "thead"), "tr");
  for (const title of ["Place", "Relay", "Lane", "Shooter", "Club", "Strings", "Total", "Inner tens"]) {
    add(head, "th", title);
  }
  const body = add(table, "tbody");
  for (const l of group.lines) {
    const tr = add(body, "tr", undefined, "result-row");
    add(tr, "td", String(l.place), "number");
    add(tr, "td", String(l.relay), "number");
    add(tr, "td", String(l.lane), "number");
    add(tr, "td", l.shooter, "name");
    add(tr, "td", l.club, "club");
    add(tr, "td", l.strings.map((s) => scoreText(s, l.decimals)).join(" "), "strings");
    add(tr, "td", scoreText(l.total, l.decimals), "number");
    add(tr, "td", String(l.inner_tens), "number");
  }
}

async function renderEvents() {
  const main = document.getElementById("events");
  const events = await getJson("/api/events");
  for (const event of events.slice().reverse()) {
    const section = add(main, "section", undefined, "event");
    section.id = "event-" + event.id;
    add(section, "h2", event.name, "event-name");
    const files = add(section, "p", undefined, "downloads");
    for (const kind of ["csv", "pdf"]) {
      const link = add(files, "a", kind.toUpperCase(), "download-" + kind);
      link.href = "/api/events/" + event.id + "/results." + kind;
      link.setAttribute("download", "");
    }
    const list = await getJson("/api/events/" + event.id + "/results.json");
    for (const group of list.groups) resultTable(section, group);
  }
  main.dataset.ready = "yes";
}

renderEvents().catch(() => {});
