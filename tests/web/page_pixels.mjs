// Pixels of a screenshot for the web tests: a PNG decoder, and a cell's ink
// (how far each device pixel is from the cell's background towards its
// foreground) taken back to the font's 9 x 16 grid.
import zlib from "node:zlib";

export const PALETTE = [
  [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170], [170, 85, 0], [170, 170, 170],
  [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255], [255, 85, 85], [255, 85, 255], [255, 255, 85], [255, 255, 255],
];

// An 8-bit RGB or RGBA, non-interlaced PNG (what the browser writes).
export function decodePng(buf) {
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at);
    const type = buf.toString("ascii", at + 4, at + 8);
    const data = buf.subarray(at + 8, at + 8 + len);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error("unsupported PNG");
      channels = { 2: 3, 6: 4 }[data[9]];
    } else if (type === "IDAT") {
      idat.push(data);
    }
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const px = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? px[y * stride + x - channels] : 0;
      const b = y > 0 ? px[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? px[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * stride + x] = v & 255;
    }
  }
  // A pixel's colour as [r, g, b], as 0xRRGGBB and as "#rrggbb" (at takes
  // fractional coordinates).
  const rgb = (x, y) => {
    const i = y * stride + x * channels;
    return [px[i], px[i + 1], px[i + 2]];
  };
  const packed = (x, y) => {
    const [r, g, b] = rgb(x, y);
    return (r << 16) | (g << 8) | b;
  };
  const hexAt = (x, y) => `#${rgb(Math.floor(x), Math.floor(y)).map((v) => v.toString(16).padStart(2, "0")).join("")}`;
  return { width, height, rgb, packed, at: hexAt };
}

// Each pixel of a box as 0 (the background) .. 1 (the foreground).
export function inkOf(img, box, fg, bg) {
  const span = fg.reduce((s, v, i) => s + (v - bg[i]) ** 2, 0) || 1;
  const ink = new Float64Array(box.w * box.h);
  for (let y = 0; y < box.h; ++y) {
    for (let x = 0; x < box.w; ++x) {
      const p = img.rgb(box.x + x, box.y + y);
      const t = p.reduce((s, v, i) => s + (v - bg[i]) * (fg[i] - bg[i]), 0) / span;
      ink[y * box.w + x] = Math.min(1, Math.max(0, t));
    }
  }
  return ink;
}

// The ink of a w x h cell on the font's 9 x 16 grid: each font pixel the
// mean of the cell's ink over the part of the cell it stands for.
export function projectToFont(ink, w, h) {
  const out = new Array(16 * 9).fill(0);
  const cover = (n, size, i) => {
    // The share of each of the n cell pixels in font pixel i of size.
    const from = (i * n) / size, to = ((i + 1) * n) / size;
    const list = [];
    for (let p = Math.floor(from); p < Math.min(n, Math.ceil(to)); ++p) {
      const part = Math.min(to, p + 1) - Math.max(from, p);
      if (part > 1e-9) list.push([p, part / (to - from)]);
    }
    return list;
  };
  for (let r = 0; r < 16; ++r) {
    const ys = cover(h, 16, r);
    for (let c = 0; c < 9; ++c) {
      const xs = cover(w, 9, c);
      let v = 0;
      for (const [y, wy] of ys) for (const [x, wx] of xs) v += ink[y * w + x] * wy * wx;
      out[r * 9 + c] = v;
    }
  }
  return out;
}

// A 9 x 16 font grid scaled down by area to w x h: what a cell of that size
// shows of it when each device pixel is the mean of what it covers.
export function scaleFromFont(grid, w, h) {
  const out = new Float64Array(w * h);
  const cover = (n, size, i) => {
    const from = (i * size) / n, to = ((i + 1) * size) / n;
    const list = [];
    for (let p = Math.floor(from); p < Math.min(size, Math.ceil(to)); ++p) {
      const part = Math.min(to, p + 1) - Math.max(from, p);
      if (part > 1e-9) list.push([p, part / (to - from)]);
    }
    return list;
  };
  for (let y = 0; y < h; ++y) {
    const rows = cover(h, 16, y);
    for (let x = 0; x < w; ++x) {
      const cols = cover(w, 9, x);
      let v = 0;
      for (const [r, wr] of rows) for (const [c, wc] of cols) v += grid[r * 9 + c] * wr * wc;
      out[y * w + x] = v;
    }
  }
  return out;
}
