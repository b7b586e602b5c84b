// The hall screen: every lane of the relay as a small target with its latest score.
"use strict";

const params = new URLSearchParams(location.search);

function part(parent, tag, className) {
  const element = document.createElement(tag);
  element.className = className;
  parent.appendChild(element);
  return element;
}

let chosen = null;

// Redraws the lanes given, or every lane (and reads the relay again) when lanes is null.
async function renderHall(lanes = null) {
  if (lanes === null || !chosen) chosen = await chooseRelay(params);
  if (!chosen) return;
  document.getElementById("event-name").textContent = chosen.event.name;
  document.getElementById("relay-name").textContent = "Relay " + chosen.relay;
  const base = "/api/events/" + chosen.event.id + "/relays/" + chosen.relay + "/lanes";
  const rows = (await getJson(base)).sort((a, b) => a.lane - b.lane);
  const hall = document.getElementById("hall");
  hall.style.setProperty("--rows", String(Math.max(1, Math.ceil(rows.length / 4))));
  if (lanes === null) {
    // Another relay's lanes go.
    const ids = new Set(rows.map((r) => "hall-lane-" + r.lane));
    for (const card of [...hall.children]) if (!ids.has(card.id)) card.remove();
  }
  for (const row of rows) {
    const id = "hall-lane-" + row.lane;
    if (lanes !== null && !lanes.has(row.lane) && document.getElementById(id)) continue;
    let card = document.getElementById(id);
    if (!card) {
      card = part(hall, "section", "hall-lane");
      card.id = id;
      part(card, "div", "target");
      const side = part(card, "div", "hall-side");
      part(side, "p", "hall-name");
      part(side, "p", "latest");
      part(side, "p", "total");
    }
    const shots = await getJson(base + "/" + row.lane + "/shots");
    await drawTarget(card.querySelector(".target"), row.discipline, shots);
    card.querySelector(".hall-name").textContent = row.lane + " " + row.shooter;
    const latest = shots[shots.length - 1];
    card.querySelector(".latest").textContent = latest ? latest.score : "\u2013";
    card.querySelector(".total").textContent = scoreText(row.total, row.decimals);
  }
}

function wanted(shot) {
  return !chosen || (shot.event === chosen.event.id && shot.relay === chosen.relay);
}

renderHall().catch(() => {}).finally(() => follow(renderHall, wanted));
