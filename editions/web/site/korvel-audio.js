// KORVEL's sound output: an AudioWorklet that plays the player's stream buffer straight
// from the program's shared memory. The block's layout (32-bit words from `block`):
// 0 lock, 1 playing, 2 ring address, 3 ring bytes, 4 origin, 5 pad, 6-7 consumed (low,
// high), 8-9 filled (low, high); the counts are bytes since origin. Under the lock each
// quantum takes what has been written (16-bit little-endian stereo) and counts it; the
// rest of the quantum is silence, so the count holds while nothing is written.
const TWO32 = 4294967296;

class KorvelStream extends AudioWorkletProcessor {
  constructor() {
    super();
    this.words = null;
    this.port.onmessage = (e) => {
      this.bytes = new Uint8Array(e.data.memory);
      this.words = new Int32Array(e.data.memory);
      this.unsigned = new Uint32Array(e.data.memory);
      this.base = e.data.block >> 2;
      this.capture = !!e.data.capture;
    };
    this.scratch = new Uint8Array(4096);
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0];
    const right = out.length > 1 ? out[1] : out[0];
    const frames = left.length;
    let take = 0;
    if (this.words !== null) {
      const w = this.words, u = this.unsigned, b = this.base;
      while (Atomics.compareExchange(w, b, 0, 1) !== 0) {}
      const ring = u[b + 2], size = u[b + 3], origin = u[b + 4];
      if (w[b + 1] !== 0 && ring !== 0 && size !== 0) {
        let consumed = u[b + 6] + u[b + 7] * TWO32;
        const filled = u[b + 8] + u[b + 9] * TWO32;
        take = Math.min(filled - consumed, frames * 4);
        take -= take % 4;
        let at = (origin + consumed) % size;
        let done = 0;
        while (done < take) {
          const run = Math.min(take - done, size - at);
          this.scratch.set(this.bytes.subarray(ring + at, ring + at + run), done);
          done += run;
          at = (at + run) % size;
        }
        consumed += take;
        u[b + 6] = consumed % TWO32;
        u[b + 7] = Math.floor(consumed / TWO32);
      }
      Atomics.store(w, b, 0);
    }
    const s = this.scratch;
    const got = take >> 2;
    for (let i = 0; i < got; i++) {
      const k = i * 4;
      left[i] = (((s[k] | (s[k + 1] << 8)) << 16) >> 16) / 32768;
      right[i] = (((s[k + 2] | (s[k + 3] << 8)) << 16) >> 16) / 32768;
    }
    for (let i = got; i < frames; i++) {
      left[i] = 0;
      right[i] = 0;
    }
    if (this.capture && take > 0) this.port.postMessage(s.slice(0, take));
    return true;
  }
}

registerProcessor('korvel-stream', KorvelStream);
