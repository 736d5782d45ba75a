// The screen for a screen reader: the text of the 80 x 25 cells as text
// (row by row, as they read), kept current, and a polite live region that
// says what changed: a whole new screen, or the rows that changed (a message
// box's lines, a stake and the capital, the finishing pair and the payout).
// Rows that keep moving (the horses, a count running up, a flashing row)
// are said once they stand still.

// Drawing characters, shades and the table's bars say nothing; a run of
// dots (the track, a "KAPITAAL.......:" leader) neither.
const SILENT = /[|\u2500-\u259f\u25a0-\u25ff]/g;
export function spokenRow(row) {
  return row.replace(SILENT, " ").replace(/\.{3,}/g, " ").replace(/\s+/g, " ").trim();
}

// A row that changed this often within MOVING_MS, the last time within
// STILL_MS, is still moving.
const MOVING_MS = 1000;
const MOVING_CHANGES = 3;
const STILL_MS = 300;
// Changes are gathered this long before they are said.
const GATHER_MS = 150;
// This many rows changed at once make a new screen.
const NEW_SCREEN_ROWS = 10;

export class ScreenReaderCopy {
  // `copy` holds the rows as text, `live` is the polite live region.
  constructor(copy, live, timerIn = (ms, f) => setTimeout(f, ms)) {
    this.copy = copy;
    this.live = live;
    this.timerIn = timerIn;
    this.rows = [];
    this.said = [];
    this.changes = [];
    this.pending = false;
    this.log = [];
  }

  // The screen's rows now (plain Unicode text), at page time `now`.
  update(rows, now = performance.now()) {
    let changed = false;
    for (let r = 0; r < rows.length; ++r) {
      if (this.rows[r] === rows[r]) continue;
      changed = true;
      this.rows[r] = rows[r];
      (this.changes[r] = this.changes[r] || []).push(now);
      if (this.said[r] === undefined) this.said[r] = "";
    }
    if (!changed) return;
    this.copy.textContent = this.rows.map(spokenRow).filter((t) => t.length > 0).join("\n");
    this.flushLater(GATHER_MS);
  }

  flushLater(ms) {
    if (this.pending) return;
    this.pending = true;
    this.timerIn(ms, () => {
      this.pending = false;
      this.flush(performance.now());
    });
  }

  flush(now) {
    const due = [];
    let moving = false;
    for (let r = 0; r < this.rows.length; ++r) {
      const text = spokenRow(this.rows[r] || "");
      if (text === this.said[r]) continue;
      const recent = (this.changes[r] || []).filter((t) => now - t < MOVING_MS);
      this.changes[r] = recent;
      if (recent.length >= MOVING_CHANGES && now - recent[recent.length - 1] < STILL_MS) {
        moving = true;
        continue;
      }
      due.push(r);
    }
    if (moving) this.flushLater(MOVING_MS / 2);
    if (due.length === 0) return;
    let message;
    if (due.length >= NEW_SCREEN_ROWS) {
      // A new screen: all of it, moving rows included.
      message = this.rows.map(spokenRow).filter((t) => t.length > 0).join(". ");
      this.rows.forEach((row, r) => { this.said[r] = spokenRow(row || ""); });
    } else {
      message = due.map((r) => spokenRow(this.rows[r])).filter((t) => t.length > 0).join(". ");
      for (const r of due) this.said[r] = spokenRow(this.rows[r]);
    }
    if (message.length === 0) return;
    this.live.textContent = message;
    this.log.push(message);
  }
}
