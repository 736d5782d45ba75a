// Sound: the game renders its tones into samples (the same renderer as the
// sound device) and hands them over; an audio worklet (glim-audio.js) plays
// them in order. The audio context may only start during a gesture.

// Sound waits this long after a silence before it starts, so that the
// samples the game passes on never run dry between two of its yields.
const AUDIO_PREBUFFER_S = 0.05;

// The worklet's file: fetched with the page, so that the sound always comes
// from the same build as the page (a newer one on the server waits for the
// next load).
const WORKLET = "glim-audio.js";

export class Sound {
  constructor() {
    this.module = null;    // the worklet's code, as an object URL
    this.missing = "";     // why there is no worklet: what the page says of it
    this.ctx = null;
    this.node = null;
    this.suspended = false;
    this.lastPost = 0;
    this.gain = null;
    this.on = true;
    // For tests: { rate, context, record(), take() } once sound runs.
    this.testAccess = null;
  }

  // Fetches the worklet's code; `describe(response, err)` says what went
  // wrong with a file (glim-load.js). Whether it came.
  async fetchWorklet(describe) {
    let response = null;
    let error = null;
    try {
      response = await fetch(WORKLET);
      const type = (response.headers.get("content-type") || "").split(";")[0].trim();
      if (response.ok && /javascript/.test(type)) {
        this.module = URL.createObjectURL(new Blob([await response.text()], { type: "text/javascript" }));
        return true;
      }
    } catch (err) {
      error = err;
    }
    this.missing = describe(WORKLET, response, error);
    return false;
  }

  // Makes the audio context (during the visitor's gesture); false when the
  // browser has no audio worklets (or the page is no secure context), or the
  // worklet did not come.
  async start() {
    if (!window.AudioContext || !window.AudioWorkletNode || !this.module) return false;
    const ctx = new AudioContext({ latencyHint: "interactive" });
    ctx.resume().catch(() => {});
    if (!ctx.audioWorklet) return false;
    await ctx.audioWorklet.addModule(this.module);
    const node = new AudioWorkletNode(ctx, "glim-output", {
      numberOfInputs: 0,
      numberOfOutputs: 1,
      outputChannelCount: [1],
      processorOptions: { prebuffer: Math.round(ctx.sampleRate * AUDIO_PREBUFFER_S) },
    });
    // Sound off is silence at the output: the game's sound runs on
    // unchanged, so that turned on again it is where the game is.
    const gain = ctx.createGain();
    gain.gain.value = this.on ? 1 : 0;
    node.connect(gain).connect(ctx.destination);
    this.gain = gain;
    this.ctx = ctx;
    this.node = node;
    let pendingTake = null;
    let pendingCount = null;
    node.port.onmessage = (e) => {
      const d = e.data;
      if (d && d.dry && ctx.state === "running" && performance.now() - this.lastPost > 500) {
        // Nothing to play for a while: the audio thread rests until the
        // next sound arrives.
        this.suspended = true;
        ctx.suspend();
      }
      if (d && d.recorded && pendingTake) {
        pendingTake(d.recorded);
        pendingTake = null;
      }
      if (d && d.recordedSoFar && pendingCount) {
        pendingCount(d.recordedSoFar);
        pendingCount = null;
      }
    };
    this.testAccess = {
      rate: ctx.sampleRate,
      context: ctx,
      // Keeps a copy of everything the worklet sends to the output.
      record() {
        node.port.postMessage({ record: true });
      },
      // How much is recorded so far: { length, lastSound } in samples (the
      // end of the last sample that is not silent, 0 for none).
      recorded() {
        return new Promise((resolve) => {
          pendingCount = resolve;
          node.port.postMessage({ count: true });
        });
      },
      // The copy so far (a Float32Array), and recording stops.
      take() {
        return new Promise((resolve) => {
          pendingTake = resolve;
          node.port.postMessage({ take: true });
        });
      },
    };
    return true;
  }

  // Sound on or off (the page's sound button).
  setOn(on) {
    this.on = !!on;
    if (this.gain) this.gain.gain.value = this.on ? 1 : 0;
  }

  get rate() {
    return this.ctx ? this.ctx.sampleRate : 0;
  }

  // Samples from the game (Int16Array), to be played after the ones before.
  samples(int16) {
    if (!this.node) return;
    if (this.suspended) {
      this.suspended = false;
      this.ctx.resume();
    }
    const f = new Float32Array(int16.length);
    for (let i = 0; i < int16.length; ++i) f[i] = int16[i] / 32768;
    this.node.port.postMessage(f, [f.buffer]);
    this.lastPost = performance.now();
  }

  // A gesture after a first key that browsers do not count (Esc, say) lets
  // the sound start at last: every gesture tries until the audio runs.
  // (Even when the page itself rested it: a rest the browser never let
  // start looks the same, and a needless resume only runs until it rests.)
  retry() {
    if (!this.ctx || this.ctx.state !== "suspended") return;
    this.suspended = false;
    this.ctx.resume().catch(() => {});
  }
}
