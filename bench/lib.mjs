// Small pieces shared by the page benchmarks.

/** Runs fn(0..n-1) with `width` calls in flight at a time, as several counters would. */
export async function pool(n, width, fn) {
  let next = 0;
  const worker = async () => {
    while (next < n) await fn(next++);
  };
  await Promise.all(Array.from({ length: width }, worker));
}

/** Median, p90, p95 and worst of a list of timings. */
export function stats(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { n: s.length, median: at(0.5), p90: at(0.9), p95: at(0.95), worst: s[s.length - 1] };
}
