// The page's notices over the screen: loading, the start, the end, a load
// failure, and the size notice of a window too narrow for the screen.

// Narrower than this (CSS pixels) the screen cannot be read.
export const MIN_WIDTH = 320;

export class Notices {
  constructor(notice, small) {
    this.notice = notice;
    this.small = small;
  }

  show(text) {
    this.notice.textContent = text;
    this.notice.hidden = false;
  }

  hide() {
    this.notice.hidden = true;
  }

  // The size notice for a window `width` CSS pixels wide; whether the
  // window is too narrow.
  fitWidth(width) {
    const tooSmall = width < MIN_WIDTH;
    this.small.hidden = !tooSmall;
    if (tooSmall) this.small.textContent = `Maak het venster minstens ${MIN_WIDTH} pixels breed (nu ${width}).`;
    document.body.classList.toggle("too-small", tooSmall);
    return tooSmall;
  }

  // The start notice; `hint` a line to add (to turn an upright phone).
  static started(touch, hint = "") {
    return (touch ? "Glimbortuvaks\n\nTik om te beginnen: de eerste tik start het spel en het geluid."
                  : "Glimbortuvaks\n\nKlik om te beginnen: de eerste klik start het spel en het geluid." +
                    "\n(Een toets start het ook.)") + (hint ? `\n\n${hint}` : "");
  }

  static ended(message) {
    const again = "Klik, tik of druk op Enter of de spatiebalk om opnieuw te beginnen.";
    return message ? `${message}\n\n${again}` : `Het programma is beëindigd.\n\n${again}`;
  }
}
