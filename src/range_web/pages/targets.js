// What the lane page and the hall screen share: the choice of event and relay, a lane's face
// with its shots as marks, and the live stream. Every text from the server goes in as text.
"use strict";

const SVG = "http://www.w3.org/2000/svg";
const faces = new Map();  // discipline -> its face, read once

async function getJson(path) {
  const response = await fetch(path, { cache: "no-store" });
  if (!response.ok) throw new Error(path + ": " + response.status);
  return response.json();
}

function scoreText(value, decimals) {
  return decimals ? value.toFixed(1) : String(Math.round(value));
}

// The event and relay the address asks for, or the newest event and its first relay.
async function chooseRelay(params) {
  const events = await getJson("/api/events");
  const wanted = Number(params.get("event"));
  const event = events.find((e) => e.id === wanted) || events[events.length - 1] || null;
  if (!event) return null;
  const relays = await getJson("/api/events/" + event.id + "/relays");
  const relay = Number(params.get("relay")) || (relays.length ? relays[0].relay : null);
  return relay === null ? null : { event, relay };
}

async function faceOf(discipline) {
  if (!faces.has(discipline)) {
    faces.set(discipline, await getJson("/api/faces/" + encodeURIComponent(discipline)));
  }
  return faces.get(discipline);
}

// The face picture with the shots over it, the newest marked apart; positions are mm from
// the centre, y upwards, so one unit of the drawing is one mm.
async function drawTarget(box, discipline, shots) {
  const face = await faceOf(discipline);
  let img = box.querySelector("img");
  if (!img) {
    img = document.createElement("img");
    img.alt = "";
    box.appendChild(img);
  }
  if (img.getAttribute("src") !== face.picture) img.src = face.picture;
  const half = face.width_mm / 2;
  const svg = document.createElementNS(SVG, "svg");
  svg.setAttribute("viewBox", -half + " " + -half + " " + face.width_mm + " " + face.width_mm);
  shots.forEach((shot, i) => {
    const mark = document.createElementNS(SVG, "circle");
    mark.setAttribute("cx", shot.x);
    mark.setAttribute("cy", -shot.y);
    mark.setAttribute("r", face.calibre_mm / 2);
    mark.setAttribute("class", i === shots.length - 1 ? "mark newest" : "mark");
    svg.appendChild(mark);
  });
  const old = box.querySelector("svg");
  if (old) old.replaceWith(svg);
  else box.appendChild(svg);
}

// Calls redraw(lanes) soon after something is stored: with the lanes whose shots came, or with
// null when a new match or start list may change the whole relay. Many shots in one moment
// make one redraw; a shot elsewhere (wanted says) makes none, so a hall of phones on lane
// pages reads only what changed.
function follow(redraw, wanted) {
  let timer = null;
  let lanes = new Set();
  const soon = (lane) => {
    if (lane === null) lanes = null;
    else if (lanes !== null) lanes.add(lane);
    if (timer !== null) return;
    timer = setTimeout(() => {
      const these = lanes;
      timer = null;
      lanes = new Set();
      redraw(these).catch(() => {});
    }, 50);
  };
  const stream = new EventSource("/api/stream");
  const status = document.getElementById("connection");
  stream.onopen = () => { status.textContent = "live"; status.className = "online"; };
  stream.onerror = () => { status.textContent = "reconnecting"; status.className = "offline"; };
  stream.addEventListener("shot", (e) => {
    const shot = JSON.parse(e.data);
    if (wanted(shot)) soon(shot.lane);
  });
  for (const kind of ["match", "startlist", "reset"]) stream.addEventListener(kind, () => soon(null));
}
