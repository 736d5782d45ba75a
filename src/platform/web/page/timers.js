// The game's timers run in a worker: a hidden tab's own timers wake at most
// once a second, a worker's keep their time, and its message wakes the page
// at once. Without workers the page's own timers serve.
// The worker starts with the first timer (the page is ready sooner).
const timers = new Map();
let nextTimer = 1;
let clock;

function startClock() {
  try {
    const source = "onmessage = (e) => { setTimeout(() => postMessage(e.data.id), e.data.ms); };";
    clock = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
    clock.onmessage = (e) => {
      const f = timers.get(e.data);
      timers.delete(e.data);
      if (f) f();
    };
  } catch (err) {
    clock = null;
  }
}

// Calls f after about ms milliseconds; the result cancels it.
export function timerIn(ms, f) {
  if (clock === undefined) startClock();
  if (!clock) {
    const t = setTimeout(f, ms);
    return () => clearTimeout(t);
  }
  const id = nextTimer++;
  timers.set(id, f);
  clock.postMessage({ id, ms: Math.max(0, ms) });
  return () => timers.delete(id);
}
