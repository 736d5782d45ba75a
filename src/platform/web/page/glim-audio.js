// The game's sound output: plays the samples the game renders, in order.
// After a silence it waits until a prebuffer has arrived, so that the
// stream never runs dry between two of the game's yields to the page.
// On request it keeps a copy of everything it outputs (for tests).
class GlimOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.prebuffer = (options.processorOptions && options.processorOptions.prebuffer) || 2400;
    this.chunks = [];
    this.offset = 0;  // into chunks[0]
    this.level = 0;   // samples waiting
    this.buffering = true;
    this.recording = null;
    // Output frames since the last sample ran out, and whether the page has
    // been told that the output is dry.
    this.dryFrames = 0;
    this.toldDry = false;
    this.port.onmessage = (e) => {
      const d = e.data;
      if (d instanceof Float32Array) {
        this.chunks.push(d);
        this.level += d.length;
        this.dryFrames = 0;
        this.toldDry = false;
      } else if (d && d.record) {
        this.recording = [];
        this.recordedLength = 0;
        this.lastSound = 0;
      } else if (d && d.count) {
        this.port.postMessage({ recordedSoFar: { length: this.recordedLength || 0, lastSound: this.lastSound || 0 } });
      } else if (d && d.take) {
        const parts = this.recording || [];
        let n = 0;
        for (const p of parts) n += p.length;
        const all = new Float32Array(n);
        let at = 0;
        for (const p of parts) {
          all.set(p, at);
          at += p.length;
        }
        this.recording = null;
        this.port.postMessage({ recorded: all }, [all.buffer]);
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    out.fill(0);
    if (this.buffering && this.level >= this.prebuffer) this.buffering = false;
    if (!this.buffering) {
      let i = 0;
      while (i < out.length && this.chunks.length > 0) {
        const c = this.chunks[0];
        const k = Math.min(out.length - i, c.length - this.offset);
        out.set(c.subarray(this.offset, this.offset + k), i);
        i += k;
        this.offset += k;
        this.level -= k;
        if (this.offset === c.length) {
          this.chunks.shift();
          this.offset = 0;
        }
      }
      if (this.level === 0) this.buffering = true;
    }
    if (this.level === 0) {
      this.dryFrames += out.length;
      if (!this.toldDry && this.dryFrames >= sampleRate) {
        this.toldDry = true;
        this.port.postMessage({ dry: true });
      }
    }
    for (let ch = 1; ch < outputs[0].length; ++ch) outputs[0][ch].set(out);
    if (this.recording) {
      this.recording.push(out.slice());
      for (let i = 0; i < out.length; ++i) {
        if (Math.abs(out[i]) > 1e-4) this.lastSound = this.recordedLength + i + 1;
      }
      this.recordedLength += out.length;
    }
    return true;
  }
}

registerProcessor("glim-output", GlimOutput);
