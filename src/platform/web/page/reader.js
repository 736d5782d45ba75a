// The screen for a screen reader: the text of the 80 x 25 cells as text
// (row by row, as they read), kept current, and a polite live region that
// says what changed: a whole new screen once it is drawn; what the game
// announces of a change on it (a stake and the capital, the finishing pair
// and the payout), in its own words, once for a burst of them (a held key
// says its last stake and the capital); and on a screen the game has said
// nothing of yet, each row that changed once it stands still, and a row
// that flashed when its flash ends. Rows that keep moving are said only
// when they stop, and only if their text then says something new. What the
// game announces is said however many rows changed with it (ten stakes
// change ten rows), and once the game has announced something on a screen,
// its announcements speak for that screen until the next: the rows'
// changes are no longer read out.

// Drawing characters, shades and the table's bars say nothing; dots on
// their own or in a run (the track, a "KAPITAAL.......:" leader) neither.
// A horse on the track (its number between two shades) says where it is:
// "paard 3 op 41", the column of its left end.
const SILENT = /[|\u2500-\u259f\u25a0-\u25ff]/g;
const HORSE = /([\u2591-\u2593])([1-9])\1/g;
export function spokenRow(row) {
  return row.replace(HORSE, (m, shade, n, at) => ` paard ${n} op ${at + 1} `).replace(SILENT, " ").replace(/\.{2,}/g, " ").replace(/(^|\s)\.(?=\s|$)/g, " ").replace(/\s+/g, " ").trim();
}

// A row is still once it has not changed for STILL_MS; changes less than
// EPISODE_MS apart are one stretch of movement.
const STILL_MS = 300;
const EPISODE_MS = 1000;
// Changes are gathered this long before they are said; the game's sentences
// until none has come for that long (a held key's), but no longer than
// BURST_MS.
const GATHER_MS = 150;
const BURST_MS = 2000;
// This many rows with new text make a new screen.
const NEW_SCREEN_ROWS = 10;

export class ScreenReaderCopy {
  // `copy` holds the rows as text, `live` is the polite live region.
  constructor(copy, live, timerIn = (ms, f) => setTimeout(f, ms)) {
    this.copy = copy;
    this.live = live;
    this.timerIn = timerIn;
    this.rows = [];    // the text of each row
    this.looks = [];   // its text and colours
    this.said = [];    // what was said of it last
    this.moves = [];   // { last, looks: Set, flashed } of its last stretch of changes
    this.pending = false;
    this.announced = [];  // the game's sentences not said yet
    this.announcedAt = 0;  // when the last and the first of them came
    this.burstFrom = 0;
    this.quiet = false;   // the game speaks for this screen
    this.log = [];
  }

  // A sentence of the game's about the screen it just presented.
  // Of a burst of them, the last is said: it holds the stake and the
  // capital as they are now.
  announce(sentence, now = performance.now()) {
    if (this.announced.length === 0) this.burstFrom = now;
    this.announced = [sentence];
    this.announcedAt = now;
    this.flushLater(GATHER_MS);
  }

  // The screen's rows now (plain Unicode text) and their looks (the text
  // with the colours), at page time `now`.
  update(rows, looks, now = performance.now()) {
    let changed = false;
    for (let r = 0; r < rows.length; ++r) {
      if (this.looks[r] === looks[r]) continue;
      changed = true;
      const m = this.moves[r];
      if (!m || now - m.last > EPISODE_MS) {
        this.moves[r] = { last: now, looks: new Set([this.looks[r]]), flashed: false };
      } else {
        // Back to a look of this same stretch: the row flashes.
        if (m.looks.has(looks[r])) m.flashed = true;
        m.looks.add(looks[r]);
        m.last = now;
      }
      this.rows[r] = rows[r];
      this.looks[r] = looks[r];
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
    if (this.announced.length > 0 && now - this.announcedAt < GATHER_MS && now - this.burstFrom < BURST_MS) {
      this.flushLater(Math.max(1, Math.min(GATHER_MS - (now - this.announcedAt), BURST_MS - (now - this.burstFrom))));
      return;
    }
    const moving = (r) => this.moves[r] && now - this.moves[r].last < STILL_MS;
    const anyMoving = this.rows.some((_, r) => moving(r));
    const fresh = this.rows.filter((row, r) => spokenRow(row || "") !== this.said[r]).length;
    const markSaid = () => this.rows.forEach((row, r) => {
      this.said[r] = spokenRow(row || "");
      if (this.moves[r]) this.moves[r].flashed = false;
    });
    let message = "";
    if (this.announced.length > 0) {
      // The game's own words speak for what changed, however much did.
      message = this.announced.join(" ");
      this.announced = [];
      this.quiet = true;
      markSaid();
    } else if (fresh >= NEW_SCREEN_ROWS) {
      // A new screen: all of it, once all of it is drawn.
      if (!anyMoving) {
        message = this.rows.map(spokenRow).filter((t) => t.length > 0).join(". ");
        markSaid();
        this.quiet = false;
      }
    } else if (this.quiet) {
      markSaid();
    } else {
      const due = [];
      for (let r = 0; r < this.rows.length; ++r) {
        const text = spokenRow(this.rows[r] || "");
        const flashed = this.moves[r] && this.moves[r].flashed;
        if ((text === this.said[r] && !flashed) || moving(r)) continue;
        due.push(text);
        this.said[r] = text;
        if (flashed) this.moves[r].flashed = false;
      }
      message = due.filter((t) => t.length > 0).join(". ");
    }
    if (anyMoving) this.flushLater(STILL_MS);
    if (message.length === 0) return;
    this.live.textContent = message;
    this.log.push(message);
  }
}
