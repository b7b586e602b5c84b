// One lane's target: its face with the shots, the latest score big, the strings and the total.
"use strict";

const params = new URLSearchParams(location.search);
const laneNumber = Number(params.get("lane")) || 1;

let chosen = null;

// Everything is read again when lanes is null (a new match, a new start list).
async function renderLane(lanes = null) {
  if (lanes === null || !chosen) chosen = await chooseRelay(params);
  document.getElementById("lane-name").textContent = "Lane " + laneNumber;
  if (!chosen) return;
  const base = "/api/events/" + chosen.event.id + "/relays/" + chosen.relay + "/lanes";
  const rows = await getJson(base);
  const row = rows.find((r) => r.lane === laneNumber);
  if (!row) return;
  const shots = await getJson(base + "/" + laneNumber + "/shots");
  document.getElementById("lane-shooter").textContent = row.shooter + " \u2013 " + row.club;
  await drawTarget(document.getElementById("lane-face"), row.discipline, shots);
  const latest = shots[shots.length - 1];
  document.getElementById("latest-score").textContent = latest ? latest.score : "\u2013";
  document.getElementById("lane-strings").textContent =
      row.strings.map((s) => scoreText(s, row.decimals)).join(" ");
  document.getElementById("lane-total").textContent = scoreText(row.total, row.decimals);
}

function wanted(shot) {
  return shot.lane === laneNumber &&
      (!chosen || (shot.event === chosen.event.id && shot.relay === chosen.relay));
}

renderLane().catch(() => {}).finally(() => follow(renderLane, wanted));
