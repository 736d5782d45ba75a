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

  static started(touch) {
    return touch ? "Glimbortuvaks\n\nTik om te beginnen." : "Glimbortuvaks\n\nKlik of druk op een toets om te beginnen.";
  }

  static ended(message) {
    return message ? `${message}\n\nKlik om opnieuw te beginnen.`
                   : "Het programma is beëindigd.\n\nKlik om opnieuw te beginnen.";
  }
}
