// The results board of the current relay, kept live by the event stream. Every text from the
// server goes in as text, never as markup.
"use strict";

const state = { event: null, relay: null, lastId: null, timer: null };

async function getJson(path) {
  const response = await fetch(path, { cache: "no-store" });
  if (!response.ok) throw new Error(path + ": " + response.status);
  return response.json();
}

function cell(row, text, kind) {
  const td = document.createElement("td");
  td.textContent = text;
  td.className = kind;
  row.appendChild(td);
}

function scoreText(value, decimals) {
  return decimals ? value.toFixed(1) : String(Math.round(value));
}

async function choose() {
  const events = await getJson("/api/events");
  const params = new URLSearchParams(location.search);
  const wanted = Number(params.get("event"));
  state.event = events.find((e) => e.id === wanted) || events[events.length - 1] || null;
  if (!state.event) return;
  document.getElementById("event-name").textContent = state.event.name;
  const relays = await getJson("/api/events/" + state.event.id + "/relays");
  const relay = Number(params.get("relay"));
  if (relay) state.relay = relay;
  else if (state.relay === null && relays.length) state.relay = relays[0].relay;
}

async function render() {
  if (!state.event) await choose();
  if (!state.event || state.relay === null) return;
  document.getElementById("relay-name").textContent = "Relay " + state.relay;
  const rows = await getJson("/api/events/" + state.event.id + "/relays/" + state.relay + "/lanes");
  const body = document.getElementById("board-rows");
  const old = new Map([...body.children].map((tr) => [tr.dataset.lane, tr.dataset.shots]));
  body.replaceChildren();
  for (const r of rows) {
    const tr = document.createElement("tr");
    tr.className = "board-row";
    tr.dataset.lane = String(r.lane);
    tr.dataset.shots = String(r.shots);
    if (old.has(tr.dataset.lane) && old.get(tr.dataset.lane) !== tr.dataset.shots) tr.classList.add("changed");
    cell(tr, String(r.rank), "number");
    cell(tr, "", "number");
    const lane = document.createElement("a");
    lane.textContent = String(r.lane);
    lane.href = "/lane.html?event=" + state.event.id + "&relay=" + state.relay + "&lane=" + r.lane;
    tr.lastChild.appendChild(lane);
    cell(tr, r.shooter, "name");
    cell(tr, r.club, "club");
    cell(tr, r.strings.map((s) => scoreText(s, r.decimals)).join(" "), "strings");
    cell(tr, scoreText(r.total, r.decimals), "number");
    cell(tr, String(r.inner_tens), "number");
    body.appendChild(tr);
  }
}

// Many shots in one moment make one read of the board.
function soon() {
  if (state.timer !== null) return;
  state.timer = setTimeout(() => {
    state.timer = null;
    render().catch(() => {});
  }, 50);
}

function listen() {
  const stream = new EventSource("/api/stream");
  const status = document.getElementById("connection");
  stream.onopen = () => { status.textContent = "live"; status.className = "online"; };
  stream.onerror = () => { status.textContent = "reconnecting"; status.className = "offline"; };
  stream.addEventListener("shot", (e) => {
    const shot = JSON.parse(e.data);
    if (!state.event || shot.event === state.event.id) soon();
  });
  stream.addEventListener("match", (e) => {
    const match = JSON.parse(e.data);
    if (state.event && match.event !== state.event.id) state.event = null;
    if (!new URLSearchParams(location.search).get("relay")) state.relay = match.relay;
    soon();
  });
  stream.addEventListener("startlist", () => { state.event = null; soon(); });
  stream.addEventListener("reset", () => { state.event = null; soon(); });
}

render().catch(() => {}).finally(listen);
